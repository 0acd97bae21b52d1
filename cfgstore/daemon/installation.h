// "-install" and "-uninstall". Both return the exit code, 0 for success.
#pragma once

namespace vemo::cfgstore {

constexpr char kServiceName[] = "cfgstored";

// Also enters the load-order groups of all VEMO services into the system's order.
int install_service();
int uninstall_service();

}  // namespace vemo::cfgstore
