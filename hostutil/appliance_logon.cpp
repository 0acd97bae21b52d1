// The appliance's flags and account, and what its logon needs.
#include "base/boundary.h"
#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/appliance.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"
#include "hostutil/registry.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr wchar_t kProductKey[] = L"SYSTEM\\VEMO";
constexpr wchar_t kAutologonMade[] = L"ApplianceAutologon";
constexpr wchar_t kWinlogonKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr wchar_t kSessionsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI\\SessionData";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr struct {
    const wchar_t* user;
    const wchar_t* password;
} kAccounts[] = {{L"XenDLocalUser", L"XenDLocalPwd"}, {L"VdmAppLocalUser", L"VdmAppLocalPwd"}};

int is_flagged(const wchar_t* name) {
    return guarded(false, [&] { return read_dword(HKEY_LOCAL_MACHINE, kProductKey, name) == 1u; });
}

void set_or_log(const std::wstring& key, const wchar_t* name, const RegValue& value) {
    const int error = winreg_set_value(HKEY_LOCAL_MACHINE, key.c_str(), name, value.type, value.bytes.data(),
                                       static_cast<DWORD>(value.bytes.size()));
    if (error) log_error(L"Unable to set %s (Code %ld)", name, error);
}

// The logon of a 64-bit Windows reads the 64-bit view; in the 32-bit one a value would have no effect.
void set_for_logon_or_log(const std::wstring& key, const wchar_t* name, const RegValue& value) {
    const int error = winreg_set_value_x64(HKEY_LOCAL_MACHINE, key.c_str(), name, value.type, value.bytes.data(),
                                           static_cast<DWORD>(value.bytes.size()));
    if (error) log_error(L"Unable to set %s (Code %ld)", name, error);
}

bool read_user(const wchar_t* value_name, wchar_t* user, DWORD size) {
    const int error = winreg_get_value(HKEY_LOCAL_MACHINE, kProductKey, value_name, nullptr, user, &size);
    if (error) log_error(L"Unable to get appliance local user (Code %ld)", error);
    return !error;
}

bool read_password(const wchar_t* value_name, wchar_t* password, DWORD size) {
    const auto stored = read_text(HKEY_LOCAL_MACHINE, kProductKey, value_name);
    const DWORD error = stored ? ERROR_INVALID_DATA : GetLastError();
    const auto clear = stored ? unscrambled(to_utf8(*stored)) : std::nullopt;
    if (!clear) log_error(L"Unable to get appliance local user password (Code %ld)", error);
    copy_cut(clear.value_or(L""), password, size / sizeof(wchar_t));
    return clear.has_value();
}

bool read_computer_name(wchar_t* name, DWORD size) {
    DWORD characters = size / sizeof(wchar_t);
    if (GetComputerNameW(name, &characters)) return true;
    log_error(L"Can not get the computer name");
    return false;
}

// A key whose entries are about to be walked.
struct Listing {
    UniqueKey key;
    DWORD subkeys = 0;
};

std::optional<Listing> open_listing(HKEY root, const wchar_t* path, RegView view = RegView::native) {
    Listing listing{open_key(root, path, KEY_READ, view)};
    if (!listing.key) {
        log_error(L"Can not open registry key %s (Error: %i)", path, GetLastError());
        return std::nullopt;
    }
    const LSTATUS error = RegQueryInfoKeyW(listing.key.get(), nullptr, nullptr, nullptr, &listing.subkeys, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!error) return listing;
    log_error(L"Can not query registry key information (Error: %i)", error);
    return std::nullopt;
}

void name_user_in_sessions(const wchar_t* user, const wchar_t* domain) {
    const auto sessions = open_listing(HKEY_LOCAL_MACHINE, kSessionsKey, RegView::x64);
    for (DWORD index = 0; sessions && index < sessions->subkeys; ++index) {
        wchar_t name[MAX_PATH];
        if (const LSTATUS error = RegEnumKeyW(sessions->key.get(), index, name, std::size(name))) {
            log_error(L"Unable to enumerate subkeys (%i)", error);
            continue;
        }
        const std::wstring session = join_path(kSessionsKey, name);
        set_for_logon_or_log(session, L"LoggedOnSAMUser", RegValue::of_text(format(L"%s\\%s", domain, user)));
        set_for_logon_or_log(session, L"LoggedOnUsername", RegValue::of_text(format(L".\\%s", user)));
    }
}

void start_run_entry(const RegValue& entry) {
    const std::wstring command = entry.type == REG_EXPAND_SZ ? expand_environment(entry.text()) : entry.text();
    if (command.empty() && !entry.text().empty()) return log_error(L"Can not expand stirng %s", entry.text());
    xp_sysexec_block(command.c_str(), XP_NO_WAIT);
}

void start_run_entries(HKEY root) {
    const auto run = open_listing(root, kRunKey);
    if (!run) return;
    for (const std::wstring& name : value_names(run->key.get())) {
        const auto entry = read_value(run->key.get(), name);
        if (entry && entry->is_text()) start_run_entry(*entry);
    }
}

}  // namespace

int xenDeskApplianceActive() { return is_flagged(L"XenDesktopMode"); }

int vdmApplianceActive() { return is_flagged(L"VdmAppliance"); }

int getApplianceAutologonMade() { return is_flagged(kAutologonMade); }

void setApplianceAutologonMade() {
    guarded([] { set_or_log(kProductKey, kAutologonMade, RegValue::of_dword(1)); });
}

void deleteApplianceAutologonMade() {
    const int error = winreg_delete_value(HKEY_LOCAL_MACHINE, kProductKey, kAutologonMade);
    if (error) log_info(L"Cannot delete value %s (Code %ld)", kAutologonMade, error);
}

int isClientDomainJoined() {
    wchar_t domain[256];
    DWORD length = std::size(domain);
    if (!GetComputerNameExW(ComputerNameDnsDomain, domain, &length) || length == 0) return 0;
    return guarded(false, [] {
        const auto start = read_dword(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Netlogon", L"Start");
        if (!start) log_error(L"Unable to get starttyp of service netlogon (Code %ld)", GetLastError());
        return start == DWORD{SERVICE_AUTO_START};
    });
}

void applianceDisableAutologon() {
    guarded([] {
        for (const wchar_t* name : {L"AutoAdminLogon", L"ForceAutoLogon"})
            set_for_logon_or_log(kWinlogonKey, name, RegValue::of_text(L"0"));
    });
}

int applianceGetAutologonData(int kind, wchar_t* user, DWORD user_size, wchar_t* password, DWORD password_size,
                              wchar_t* computer, DWORD computer_size) {
    if (kind < 0 || kind >= std::ssize(kAccounts) || !user || !password || !computer) return 1;
    return guarded(1, [&] {
        const bool has_user = read_user(kAccounts[kind].user, user, user_size);
        const bool has_password = read_password(kAccounts[kind].password, password, password_size);
        return read_computer_name(computer, computer_size) && has_user && has_password ? 0 : 1;
    });
}

void UpdateLogonUISessionData(const wchar_t* user, const wchar_t* domain) try {
    if (user && domain) name_user_in_sessions(user, domain);
} catch (...) {
    log_error(L"Can not allocate the needed memory.");
}

void applianceStartRunEntries(int which) try {
    start_run_entries(which == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
} catch (...) {
    log_error(L"Can not allocate memory");
}
