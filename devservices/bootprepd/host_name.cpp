#include "devservices/bootprepd/host_name.h"

#include <algorithm>
#include <string>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/maintenance.h"
#include "hostutil/text.h"

namespace bootprep {
namespace {

constexpr std::size_t kLineLimit = 511;
constexpr char kGeneratedPrefix[] = "VEMO-";
constexpr int kGeneratedCharacters = 10;

bool set_physical_name(const std::wstring& name) {
    if (SetComputerNameExW(ComputerNamePhysicalDnsHostname, name.c_str())) return true;
    kLog.error(L"Cannot set the host name %s (code %lu)", name, GetLastError());
    return false;
}

// The first line of the file, without its line end; an empty file or line is no name.
std::wstring requested_name() {
    const std::wstring file = vemo::path_of(L"hostname_ini");
    if (!vemo::is_file(file)) return {};
    std::string line = first_line(file).value_or("");
    DeleteFileW(file.c_str());
    line.resize(std::min(line.size(), kLineLimit));
    return std::wstring(vemo::trim(vemo::from_ansi(line), L"\r\n"));
}

std::wstring generated_name() {
    char characters[kGeneratedCharacters + 1] = {};
    generateString(characters, kGeneratedCharacters + 1);
    return vemo::from_ansi(std::string(kGeneratedPrefix) + characters);
}

}  // namespace

void set_host_name(SaveAsInitial save) {
    if (const std::wstring name = requested_name(); !name.empty()) {
        set_physical_name(name);
        return;
    }
    const std::wstring name = generated_name();
    if (!set_physical_name(name) || save == SaveAsInitial::no) return;
    if (!vemo::replace_file(vemo::path_of(L"InitialHostname_ini"), vemo::to_ansi(name)))
        kLog.error(L"Could not save Hostname");
}

void restore_initial_host_name() {
    const std::wstring file = vemo::path_of(L"InitialHostname_ini");
    const std::wstring name(vemo::trim(vemo::from_ansi(first_line(file).value_or("")), L"\r\n"));
    if (!name.empty()) set_physical_name(name);
}

}  // namespace bootprep
