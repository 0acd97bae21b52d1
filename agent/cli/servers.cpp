#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <ctime>

#include "agent/cli/link.h"
#include "cfgstore/client/session.h"

#ifndef VEMO_MANAGEMENT_ALIAS
#error "The build names the management server's DNS alias."
#endif

namespace vemo::cli {
namespace {

constexpr char kServers[] = "system.remotemanager.server%";

// Spreads the devices over the servers: each run tries them in another order.
void server_list_add(server_list& servers, server_entry entry) {
    static const bool seeded = [] {
        FILETIME time{};
        GetSystemTimeAsFileTime(&time);
        std::srand(static_cast<unsigned>(time.dwLowDateTime / 10 % 1000000));
        return true;
    }();
    (void)seeded;
    if (std::rand() % 32768 >= 16383) {
        servers.push_front(std::move(entry));
    } else {
        servers.push_back(std::move(entry));
    }
}

}  // namespace

std::optional<std::string> resolve_server_alias() {
    WSADATA winsock{};
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answers = nullptr;
    if (getaddrinfo(VEMO_MANAGEMENT_ALIAS, nullptr, &hints, &answers) != 0 || !answers) return std::nullopt;
    std::optional<std::string> address;
    // The server leg speaks IPv4: take the first IPv4 answer, wherever it stands.
    for (const addrinfo* answer = answers; answer && !address; answer = answer->ai_next) {
        if (answer->ai_family != AF_INET) continue;
        char text[46] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) address = text;
    }
    freeaddrinfo(answers);
    return address;
}

int list_configured_servers(server_list& servers) {
    cfg::Session store;
    if (!store) return -1;
    const cfg::Reading<int> count = store.count(kServers);
    if (!count) return -1;
    for (int i = 0; i < *count; ++i) {
        const std::string instance = "system.remotemanager.server" + std::to_string(i);
        char port[8] = {}, address[32] = {};
        if (getsetup_getvalueA(store.record(), (instance + ".port").c_str(), port, sizeof port) != GETSETUP_OK ||
            getsetup_getvalueA(store.record(), (instance + ".ip").c_str(), address, sizeof address) != GETSETUP_OK) {
            return -1;
        }
        if (address[0]) server_list_add(servers, {address, port});
    }
    return 0;
}

server_list make_server_list(const std::optional<std::string>& server, const std::string& port) {
    server_list servers;
    (void)list_configured_servers(servers);
    if (server) {
        servers.push_front({*server, port});
    } else if (const std::optional<std::string> alias = resolve_server_alias()) {
        servers.push_front({*alias, port});
    }
    return servers;
}

}  // namespace vemo::cli
