#include "cfgstore/daemon/device_files.h"

#include <utility>

#include "base/com.h"
#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/security.h"
#include "cfgstore/daemon/log.h"
#include "cfgstore/tree/reader.h"

namespace vemo::cfgstore {
namespace {

// The folder is on the drive that the service starts on. Only one that administrators own is written to.
constexpr wchar_t kDeviceFolder[] = L"/wfs";
constexpr wchar_t kKeymapFile[] = L"/wfs/syskeymap";
constexpr wchar_t kPasswordFile[] = L"/wfs/systemkey";
constexpr wchar_t kChecksumFile[] = L"/wfs/systemmd5";
// The checksum of 13 characters takes no time; a tool that hangs is ended after this.
constexpr DWORD kChecksumPatienceMs = 15'000;

bool replace_private_file(const std::wstring& path, std::string_view content) {
    SecurityAttributes security(kAdministratorsOnly);
    if (!security) return false;
    FileReplacement file(path, security.get());
    return file.write(content) && file.commit();
}

bool is_device_folder_trusted() {
    if (is_trusted_folder(kDeviceFolder)) return true;
    xplogErrA("Warning: %s is not a plain folder of the administrators; its files stay as they are\n",
              to_ansi(kDeviceFolder).c_str());
    return false;
}

}  // namespace

void DeviceFiles::load_definition_file(NodeList& tree) const {
    const std::optional<std::string> text = read_file(paths_.definition);
    if (!text) {
        xplogErrA("Warning: Unable to read parameter description file (setup.def) !");
        return;
    }
    TextSource source(*text);
    if (read_tree_text(source, tree, Strictness::go_on_after_errors) != ReadResult::clean) {
        xplogErrA("Warning: Syntax errors in %s\n", to_ansi(paths_.definition).c_str());
    }
}

void DeviceFiles::load_profile(NodeList& tree, Layer layer) {
    const std::wstring& path = paths_.profiles[layer];
    if (path.empty()) return;

    if (const std::optional<std::string> text = read_file(path)) {
        TextSource source(*text);
        if (parse_profile(source, tree, layer) == ReadResult::clean) return;
        xplogErrA("Error: Unable to parse %s, keeping a copy of it\n", to_ansi(path).c_str());
    } else {
        xplogErrA(layer == Layer::local ? "Warning: Unable to read setup.ini\n"
                                        : "Warning: Unable to read group profile\n");
    }
    awaits_rescue_[layer] = is_file(path);
    rescue_damaged_profile(layer);
}

bool DeviceFiles::rescue_damaged_profile(Layer layer) {
    if (!awaits_rescue_[layer]) return true;
    const std::wstring& path = paths_.profiles[layer];
    const std::optional<std::string> text = read_file(path);
    const bool rescued = text ? replace_file(path + L".damaged", *text) : last_error_is_absence();
    awaits_rescue_[layer] = !rescued;
    return rescued;
}

// The boot service hands what it finds there to the system configuration tool, so only administrators may add to it.
void DeviceFiles::create_action_folder() const {
    if (!create_product_folder(paths_.action_folder))
        xplogErrA("Warning: Cannot make %s (Code: %lu)\n", to_ansi(paths_.action_folder).c_str(), GetLastError());
}

std::string DeviceFiles::new_guid() {
    GUID guid{};
    wchar_t text[sizeof "{00000000-0000-0000-0000-000000000000}"] = L"";
    CoCreateGuid(&guid);
    StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return to_utf8(text);
}

bool DeviceFiles::save_profile(Layer layer, std::string_view text) {
    const std::wstring& path = paths_.profiles[layer];
    if (path.empty()) return false;
    if (rescue_damaged_profile(layer) && replace_file(path, text)) return true;
    const DWORD error = GetLastError();
    xplogErrA("Error: Cannot write %s (Code: %lu)\n", to_ansi(path).c_str(), error);
    return false;
}

void DeviceFiles::record_actions(const std::string& file_name, std::string_view lines) {
    // Transaction ids start again with each process, so the file may hold lines that nobody has collected yet.
    if (!append_file(join_path(paths_.action_folder, from_utf8(file_name)), lines)) {
        xplogInf(kLogName, L"Warning: Can not open action file");
    }
}

void DeviceFiles::save_keymap(std::string_view layout) {
    if (!is_device_folder_trusted()) return;
    if (!replace_file(kKeymapFile, layout)) xplogInf(kLogName, L"Warning: Can not write keymap file");
}

void DeviceFiles::save_system_password(std::string_view password) {
    if (!is_device_folder_trusted()) return;
    checksum_due_ = replace_private_file(kPasswordFile, password) && replace_private_file(kChecksumFile, "");
}

void DeviceFiles::after_commit() {
    if (std::exchange(checksum_due_, false)) write_password_checksum();
}

// The tool writes into the private file made for it, which keeps its access list.
void DeviceFiles::write_password_checksum() const {
    const UniqueHandle output(
        CreateFileW(kChecksumFile, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Without a console of its own: its host would hold the file a moment beyond the tool's end.
    ProcessOptions options{.flags = DETACHED_PROCESS, .output_file = output.get()};
    const std::optional<Process> tool =
        output && !paths_.checksum_tool.empty()
            ? Process::start(command_line(paths_.checksum_tool, {kPasswordFile}), options)
            : std::nullopt;
    if (!tool) {
        xplogErrA("Warning: Can not start the checksum command (Code: %lu)\n", GetLastError());
        return;
    }
    const std::optional<DWORD> exit_code = tool->wait(kChecksumPatienceMs);
    if (!exit_code) {
        tool->terminate();
        xplogErrA("Warning: The checksum command did not end in time and was stopped\n");
    } else if (*exit_code != 0) {
        xplogErrA("Warning: The checksum command failed (exit code %lu)\n", *exit_code);
    }
}

void DeviceFiles::remove_system_password() {
    if (!is_device_folder_trusted()) return;
    remove_file(kPasswordFile);
    remove_file(kChecksumFile);
}

}  // namespace vemo::cfgstore
