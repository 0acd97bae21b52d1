// The user's proxy: automatic configuration, bypass list and servers. Whether they are used is the connection
// flags' business, which ZoneApply sets in the user's session.
#include <optional>

#include "base/text.h"
#include "browser/webprep/groups.h"
#include "browser/webprep/log.h"

namespace webprep {

namespace {

constexpr wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

constexpr Row kAutoconfigAndEnable[] = {
    {L"proxy_autoconfig_url", kInternetSettings, L"AutoConfigURL", kText},
    {L"enable", kInternetSettings, L"ProxyEnable", kFlag, Via::own_quiet},
};

struct Protocol {
    const wchar_t* host;
    const wchar_t* port;
    const wchar_t* word;
};
constexpr Protocol kProtocols[] = {
    {L"proxy_http", L"proxy_http_port", L"http"},
    {L"proxy_ssl", L"proxy_ssl_port", L"https"},
    {L"proxy_ftp", L"proxy_ftp_port", L"ftp"},
    {L"proxy_socks", L"proxy_socks_port", L"socks"},
};

std::optional<std::wstring> read_proxy(const Context& context, const wchar_t* name) {
    return read_own(context, std::wstring(L"sessions.web.proxy.") + name);
}

void write_text(const Context& context, const wchar_t* name, const std::wstring& text) {
    if (const int code = context.image.set_text(user_key(kInternetSettings), name, text); code != 0) {
        kLog.error(L"Error setting value for %s (Code %ld)", name, static_cast<long>(code));
    }
}

// Host and port, or nothing after a failed read; an empty host gives an empty text and its port is not read.
std::optional<std::wstring> server_of(const Context& context, const Protocol& protocol) {
    auto server = read_proxy(context, protocol.host);
    if (!server || server->empty()) return server;
    const auto port = read_proxy(context, protocol.port);
    if (!port) return std::nullopt;
    if (!port->empty()) *server += L":" + *port;
    return server;
}

// The one server for every protocol, or one entry for each protocol that has a server.
std::optional<std::wstring> servers_of(const Context& context) {
    const auto same_for_all = read_proxy(context, L"use_same_proxy_for_all");
    if (!same_for_all) return std::nullopt;
    if (is_true(*same_for_all)) return server_of(context, kProtocols[0]);
    std::wstring servers;
    for (const Protocol& protocol : kProtocols) {
        const auto server = server_of(context, protocol);
        if (!server) return std::nullopt;
        if (server->empty()) continue;
        servers += (servers.empty() ? L"" : L";") + std::wstring(protocol.word) + L"=" + *server;
    }
    return servers;
}

}  // namespace

int ie_proxy(const Context& context) {
    if (write_rows(context, {kAutoconfigAndEnable, std::size(kAutoconfigAndEnable)},
                   {.store_prefix = L"sessions.web.proxy."}) != 0) {
        return kGroupEnded;
    }

    auto bypass = read_proxy(context, L"bypass");
    if (!bypass) return kGroupEnded;
    const auto local = read_proxy(context, L"bypass_local_addresses");
    if (!local) return kGroupEnded;
    if (is_true(*local)) *bypass += bypass->empty() ? L"<local>" : L";<local>";
    if (!bypass->empty()) write_text(context, L"ProxyOverride", *bypass);

    const auto servers = servers_of(context);
    if (!servers) return kGroupEnded;
    if (!servers->empty()) write_text(context, L"ProxyServer", *servers);
    return 0;
}

}  // namespace webprep
