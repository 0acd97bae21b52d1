#include <algorithm>

#include "base/text.h"
#include "cfgstore/client/icnet.h"
#include "cfgstore/client/session.h"
#include "cfgstore/client/uio.h"
#include "hostutil/appliance.h"
#include "logon/LogonFilter/restriction.h"
#include "logon/common/plugin_files.h"
#include "logon/common/provider_registry.h"

namespace vemo::logon {

const Log kLog{L"LogonFilter"};

namespace {

constexpr wchar_t kServerProvider[] = L"{6E0D4B29-15A7-4C8E-9F32-A0B7C5D81E64}";

bool isKrtLogonOnly() {
    cfg::Session store;
    if (!store) {
        kLog.error(L"Can not connect to cfgstored!");
        return false;
    }
    // The logon host waits for the filter: a store that takes the question but never answers holds it this long.
    constexpr int kStoreAnswerMs = 3000;
    const int socket = store.record()->stream->descriptor;
    icnet_socket_set_read_timeout(socket, kStoreAnswerMs);
    icnet_socket_set_write_timeout(socket, kStoreAnswerMs);
    return equals_nocase(store.get(L"auth.login.vemokrt").value_or(L""), L"true");
}

bool is_restricted(Scenario scenario) {
    return scenario == CPUS_LOGON || scenario == CPUS_UNLOCK_WORKSTATION || scenario == CPUS_CHANGE_PASSWORD;
}

}  // namespace

void restrict_providers(Scenario scenario, std::span<const GUID> providers, std::span<BOOL> allowed) {
    if (!isKrtLogonOnly() || isClientDomainJoined() || !is_restricted(scenario)) return;
    std::ranges::transform(providers, allowed.begin(),
                           [](const GUID& clsid) { return clsid_text(clsid) == kServerProvider; });
}

}  // namespace vemo::logon
