#include "cfgstore/daemon/installation.h"

#include <algorithm>
#include <cstdio>

#include "base/encoding.h"
#include "base/registry.h"
#include "base/text.h"
#include "hostutil/logging.h"
#include "hostutil/service_host.h"

namespace vemo::cfgstore {
namespace {

struct ServiceGroup {
    const char* name;
    const char* anchor;  // the group that it follows
};

constexpr ServiceGroup kGroups[] = {{"VEMOSERVICES", "TDI"}, {"VEMOSERVICES_CONFIG", "NetworkProvider"}};

LSTATUS install_service_group(const ServiceGroup& group) {
    constexpr wchar_t kOrderKey[] = L"System\\CurrentControlSet\\Control\\ServiceGroupOrder";
    // Writing a list that could not be read would change the order in which Windows starts.
    const std::optional<RegValue> list = read_value(HKEY_LOCAL_MACHINE, kOrderKey, L"List");
    if (!list) return static_cast<LSTATUS>(GetLastError());
    if (list->type != REG_MULTI_SZ) return ERROR_UNSUPPORTED_TYPE;

    std::vector<std::wstring> order = list->texts();
    const auto find = [&order](const char* name) {
        return std::ranges::find_if(
            order, [name](const std::wstring& entry) { return equals_nocase(entry, from_utf8(name)); });
    };
    if (find(group.name) != order.end()) return ERROR_SUCCESS;
    const auto anchor = find(group.anchor);
    order.insert(anchor == order.end() ? order.begin() : anchor + 1, from_utf8(group.name));
    return write_value(HKEY_LOCAL_MACHINE, kOrderKey, L"List", RegValue::of_texts(order));
}

void complain(const char* message) {
    std::fputs(message, stderr);
    xplogErrA("%s", message);
}

}  // namespace

int install_service() {
    std::puts("Install cfgstored service.");
    if (const int result = icservice_installA(kServiceName, kGroups[0].name, nullptr)) {
        xplogErrA("Could not install cfgstored service\n");
        return result;
    }
    if (icservice_add_descriptionA(kServiceName) != 0)
        complain("Warning: Can't add description to cfgstored service\n");
    if (icservice_add_failure_actionA(kServiceName) != 0)
        complain("Error: Can't add failure action to cfgstored service\n");

    for (const ServiceGroup& group : kGroups) {
        if (const LSTATUS result = install_service_group(group)) {
            xplogErrA("Could not install VEMO servicegroup: %s\n", group.name);
            return result;
        }
    }
    return 0;
}

int uninstall_service() {
    std::puts("Uninstall cfgstored service.");
    const int result = icservice_uninstallA(kServiceName);
    if (result != 0) xplogErrA("Could not uninstall cfgstored service\n");
    return result;
}

}  // namespace vemo::cfgstore
