#include "update/service/worker.h"

#include <optional>
#include <string>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/pipe_server.h"
#include "base/process.h"
#include "base/registry.h"
#include "base/security.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/fbwf.h"
#include "hostutil/logging.h"
#include "hostutil/pipes.h"
#include "hostutil/system.h"
#include "hostutil/wlan.h"
#include "update/service/pipe_security.h"
#include "update/service/request_file.h"
#include "update/service/sealed_secret.h"
#include "update/service/write_filter.h"

namespace vemo::update {
namespace {

constexpr int kMostChecks = 150;
constexpr DWORD kCheckPauseMs = 2000;
constexpr DWORD kFilterSettleMs = 10000;
constexpr DWORD kRequestSize = 1024;

// Set at the service's start: whether the system started just before it.
bool g_boot_started = false;

std::string ansi_path(const wchar_t* key) { return to_ansi(path_of(key)); }

void reboot() {
    if (winsys_shutdown(0, 1) != 0) xplogErrA("Error: cannot reboot system: %ld\n", long(GetLastError()));
}

// The filter's state before the update, for the next boot; the filter is switched off meanwhile.
int switch_filter_off() {
    if (fbwf_volume_test() == -1) {
        xplogErrA("Error: cannot open the FBWF interface: %ld\n", long(GetLastError()));
        return 0;
    }
    Sleep(kFilterSettleMs);
    return fbwf_next_state();
}

// What the first boot noted of the filter when it switched it off. The appliance switch keeps its own note in the
// same file, "enable" or "disable", which is not ours to act on.
std::optional<int> filter_state_before() {
    const std::optional<std::string> text = read_file(path_of(L"fbwf_disabled_ini"));
    const std::optional<std::string> value = text ? request_value(*text, "wf") : std::nullopt;
    return value ? parse_number<int>(*value) : std::nullopt;
}

bool remove_own_filter_note() { return !filter_state_before() || remove_file(path_of(L"fbwf_disabled_ini")); }

// Takes an update back that cannot go on: without this every later logon would wait for it.
void abandon_request(std::optional<int> ewf) {
    remove_file(path_of(L"update_message"));
    remove_file(path_of(L"update_ini"));
    if (ewf.value_or(0) == 0) return;
    if (fbwf_volume_enable() != 0) {
        xplogErrA("Error: cannot enable FBWF protection: %ld\n", long(GetLastError()));
        return;
    }
    remove_own_filter_note();
}

void take_request(const std::string& url) {
    xplogDbgA("path: %s", ansi_path(L"update_message").c_str());
    create_marker(path_of(L"update_message"));
    create_folders(path_of(L"upd_folder"));

    SplitUrl split = split_password(url);
    UpdateRequest request{split.url, "", std::nullopt};
    std::optional<std::string> sealed = split.password.empty() ? std::string() : seal(split.password);
    SecureZeroMemory(split.password.data(), split.password.size());
    if (!fits_request_file(url) || !sealed) {
        xplogErrA("Error: cannot save the update request: %ld\n", long(ERROR_INVALID_DATA));
        abandon_request(std::nullopt);
        return;
    }
    request.sealed_password = *sealed;

    // The file is whole before the filter is asked to keep it.
    const int ewf = switch_filter_off();
    request.ewf = ewf;
    // Any account of the machine can unseal the password, so only the administrators may read the file that holds it.
    SecurityAttributes administrators_only(kAdministratorsOnly);
    if (!administrators_only ||
        !replace_file(path_of(L"update_ini"), request_text(request), administrators_only.get())) {
        xplogErrA("Error: cannot save the update request: %ld\n", long(GetLastError()));
        abandon_request(std::nullopt);
        return;
    }
    if (ewf != 0) {
        // The note that switches the filter on again comes first: a service ended between the two leaves a filter
        // that the next start switches on, never one that stays off.
        if (!replace_file(path_of(L"fbwf_disabled_ini"), format("wf=\"%d\"\n", ewf)))
            xplogErrA("Error: Cannot save status file (code: %ld)\n", long(GetLastError()));
        if (fbwf_volume_disable() != 0) xplogErrA("Error: cannot disable FBWF protection: %ld\n", long(GetLastError()));
        run_process(L"fbwfmgr /commit c: \\VEMO\\upd\\update.ini");
    }
    showMessage(L"-c userinterface.message.rebootonchanges -mt INFORMATION", 0);
    reboot();
}

// A request that does not fit is refused whole: a cut URL would lead the update to another place.
void refuse_long_request() {
    xplogErrA("Error: cannot save the update request: %ld\n", long(ERROR_INSUFFICIENT_BUFFER));
}

void first_boot(const WorkerControl& control) {
    RequestPipeSecurity security;
    if (!security) return;
    const PipeServer server{
        .name = L"\\\\.\\pipe\\pkg-service",
        .buffer_size = kRequestSize,
        .security = security.get(),
        .on_request = [&](std::string_view message) -> std::optional<std::string> {
            const std::string_view url = message.substr(0, message.find('\0'));
            if (url.size() >= kRequestSize) {
                refuse_long_request();
            } else if (!url.empty() && !control.stopped) {
                take_request(std::string(url));
            }
            return std::nullopt;
        },
        .on_refusal =
            [](DWORD error) {
                if (error == ERROR_MORE_DATA) refuse_long_request();
            },
        .on_name_taken =
            [](DWORD error) {
                xplogErrA("Error: another process holds the request pipe's name: %ld; trying again later", long(error));
            },
    };
    if (const DWORD error = server.serve(control.wake)) xplogErrA("Error: cannot create named pipe: %ld", long(error));
}

// The exit code of pkg-fetch; -1 when it did not start.
DWORD run_fetch(bool check, const UpdateRequest& request, const std::string& password) {
    std::wstring line = quote_argument(path_of(L"pkg-fetch_exe")) + (check ? L" -c" : L"");
    ProcessOptions options;
    if (!password.empty()) {
        line += L" -p";
        options.input = password + "\n";
    }
    line += L" " + quote_argument(from_utf8(request.url), Quotes::always);
    const std::optional<DWORD> code = run_process(line, options);
    if (options.input) SecureZeroMemory(options.input->data(), options.input->size());
    return code.value_or(static_cast<DWORD>(-1));
}

void second_boot() {
    const std::optional<std::string> text = read_file(path_of(L"update_ini"));
    if (!text) {
        xplogErrA("Error: cannot save the update request: %ld\n", long(GetLastError()));
        abandon_request(filter_state_before());
        return;
    }
    const std::optional<UpdateRequest> request = read_request(*text);
    std::optional<std::string> password = std::string();
    if (request && !request->sealed_password.empty()) password = unseal(request->sealed_password);
    if (!request || !password) {
        xplogErrA("Error: cannot read the update request: %ld\n", 11L);
        abandon_request(request && request->ewf ? request->ewf : filter_state_before());
        return;
    }

    // On a C: that the filter still protects, what the update installs goes with the overlay, and so does the last
    // boot's removal of the request: every later boot would install again. A request file that comes back with the
    // overlay gone is taken back again.
    if (fbwf_volume_open(L"C:") == 1) {
        xplogErrA("Error: C: is still protected by the write filter; the update is taken back\n");
        SecureZeroMemory(password->data(), password->size());
        abandon_request(request->ewf);
        return;
    }
    for (int run = 0; run < kMostChecks && run_fetch(true, *request, *password) != 1; ++run) Sleep(kCheckPauseMs);
    const DWORD code = run_fetch(false, *request, *password);
    SecureZeroMemory(password->data(), password->size());
    if (code > 2) {
        xplogDbgA("Warning: update interrupted: %s", request->url.c_str());
        return;
    }
    remove_file(path_of(L"update_message"));
    remove_file(path_of(L"port_ini"));
    if (!replace_file(path_of(L"upd_finish_ini"), std::to_string(request->ewf.value_or(0)))) return;
    reboot();
}

bool remove_request_file(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(path.c_str())) return true;
    xplogErrA("Error: cannot remove the update request: %ld\n", long(GetLastError()));
    return false;
}

// The filter is on again from the next boot, and its note of the update is gone; the note stays when the filter
// cannot be reached.
void switch_filter_back_on() {
    if (fbwf_volume_test() == -1) {
        xplogErrA("Error: cannot open the FBWF interface: %ld\n", long(GetLastError()));
        return;
    }
    if (fbwf_volume_enable() != 0) xplogErrA("Error: cannot enable FBWF protection: %ld\n", long(GetLastError()));
    if (!remove_own_filter_note()) xplogErrA("Error: Cannot remove status file (code: %ld)\n", long(GetLastError()));
}

// The last boot after the request is gone. The finish marker goes last, so that a boot cut anywhere before leaves it
// for the next start to finish; the logon waits for a restart meanwhile, on every system.
void finish_last_boot() {
    const std::wstring finish = path_of(L"upd_finish_ini");
    const std::vector<std::string> lines = split_lines(read_file(finish).value_or(""));
    const std::string value = lines.empty() ? "" : std::string(trim(lines.back()));
    // An empty file says nothing against the filter, which is then switched on.
    if (value != "0") switch_filter_back_on();
    wlan_remove_devices();
    if (!remove_request_file(finish)) return;
    reboot();
}

void third_boot() {
    if (!remove_request_file(path_of(L"update_ini"))) return;
    finish_last_boot();
}

// Whether this is the service's first start since the system started: a volatile key lives until then.
bool first_start_of_boot() {
    UniqueKey key;
    DWORD disposition = 0;
    const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO\\pkg-service started", 0, nullptr,
                                           REG_OPTION_VOLATILE, KEY_READ, nullptr, key.put(), &disposition);
    return status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
}

// Without a request, what is left of an update comes of a boot that was cut short. True when the device restarts.
bool finish_cut_update(bool boot_started) {
    if (is_file(path_of(L"upd_finish_ini"))) {
        finish_last_boot();
        return true;
    }
    // A last boot that ended between taking the request back and switching the filter on left the device
    // unprotected.
    if (filter_state_before()) switch_filter_back_on();
    // A request cut before its file was whole: the logon of this boot, which saw the marker, waits for a restart.
    const std::wstring message = path_of(L"update_message");
    if (!is_file(message)) return false;
    SetFileAttributesW(message.c_str(), FILE_ATTRIBUTE_NORMAL);
    remove_file(message);
    if (!boot_started) return false;
    reboot();
    return true;
}

}  // namespace

void note_service_start() { g_boot_started = first_start_of_boot(); }

void update_worker(const WorkerControl& control) {
    if (!is_file(path_of(L"update_ini"))) {
        if (finish_cut_update(g_boot_started)) return;
    } else if (!is_file(path_of(L"upd_finish_ini"))) {
        second_boot();
    } else {
        third_boot();
        return;
    }
    // A request that was taken back leaves the device as at any other boot.
    if (!is_file(path_of(L"update_ini"))) first_boot(control);
}

}  // namespace vemo::update
