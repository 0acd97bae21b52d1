#include "devservices/wifiprofd/netsh_lines.h"

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/text.h"

namespace devservices {
namespace {

std::wstring program(const std::wstring& path) { return vemo::quote_argument(path); }

// netsh takes a quoted connection name as one word, whatever blanks it holds.
std::wstring connection_argument(const std::wstring& name) { return vemo::quote_argument(name, vemo::Quotes::always); }

std::wstring wide(const std::string& text) { return vemo::from_ansi(text); }

}  // namespace

bool is_ipv4_address(std::string_view text) {
    const std::vector<std::string> parts = vemo::split(text, '.');
    if (parts.size() != 4) return false;
    for (const std::string& part : parts) {
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        const auto number = vemo::parse_number<unsigned>(part);
        if (!number || *number > 255) return false;
    }
    return true;
}

std::wstring static_address_line(const std::wstring& netsh, const std::wstring& connection,
                                 const StaticAddress& setting) {
    std::wstring line = program(netsh) + L" interface ip set address " + connection_argument(connection) +
                        L" source=static addr=" + wide(setting.address) + L" mask=" + wide(setting.mask);
    if (setting.gateway) line += L" gateway=" + wide(*setting.gateway) + L" gwmetric=1";
    return line;
}

std::wstring dhcp_address_line(const std::wstring& netsh, const std::wstring& connection) {
    return program(netsh) + L" interface ip set address " + connection_argument(connection) + L" source=dhcp";
}

std::wstring dhcp_dns_line(const std::wstring& netsh, const std::wstring& connection) {
    return program(netsh) + L" interface ip set dns " + connection_argument(connection) + L" source=dhcp";
}

std::wstring renew_line(const std::wstring& ipconfig) { return program(ipconfig) + L" /renew"; }

std::wstring dns_line(const std::wstring& netsh, const std::wstring& connection, const std::string& server, int number,
                      bool windows7) {
    const std::wstring family = windows7 ? L" interface ipv4 " : L" interface ip ";
    if (number == 1)
        return program(netsh) + family + L"set dns " + connection_argument(connection) + L" source=static " +
               wide(server);
    return program(netsh) + family + L"add dns " + connection_argument(connection) + L" " + wide(server) + L" index=" +
           std::to_wstring(number);
}

}  // namespace devservices
