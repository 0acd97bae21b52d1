#include "hostutil/shortcuts.h"

#include <shlobj.h>

#include <forward_list>

#include "base/boundary.h"
#include "base/com.h"
#include "base/files.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/late_imports.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kShowCommandOfMode[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};

bool is_given(const wchar_t* text) { return text && *text; }

// Expands the variables in each text that is not null, keeps the result and points the text at it.
class Expansions {
public:
    bool expand(const wchar_t*& text) {
        if (!text) return true;
        auto expanded = expand_or_log(text);
        if (expanded) text = texts_.emplace_front(std::move(*expanded)).c_str();
        return expanded.has_value();
    }

private:
    std::forward_list<std::wstring> texts_;
};

// The link's bytes go through the one safe file writer: saving through the link's own file interface also starts
// whatever the system does with new links and waits for it.
HRESULT save_link(IShellLinkW& shortcut, const wchar_t* link) {
    ComPtr<IPersistStream> persist;
    HRESULT result = shortcut.QueryInterface(IID_PPV_ARGS(&persist));
    ComPtr<IStream> memory;
    if (SUCCEEDED(result)) result = late::CreateStreamOnHGlobal(nullptr, TRUE, &memory);
    if (SUCCEEDED(result)) result = persist->Save(memory.Get(), TRUE);
    HGLOBAL block = nullptr;
    if (SUCCEEDED(result)) result = late::GetHGlobalFromStream(memory.Get(), &block);
    STATSTG status{};
    if (SUCCEEDED(result)) result = memory->Stat(&status, STATFLAG_NONAME);
    if (FAILED(result)) return result;

    const void* bytes = GlobalLock(block);
    if (!bytes) return HRESULT_FROM_WIN32(GetLastError());
    const bool written = replace_file(
        link, std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(status.cbSize.QuadPart)));
    const DWORD error = GetLastError();
    GlobalUnlock(block);
    if (!written) return HRESULT_FROM_WIN32(error);
    late::SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, link, nullptr);
    return S_OK;
}

}  // namespace

HRESULT createShortCut(const wchar_t* target, const wchar_t* arguments, const wchar_t* link, const wchar_t* description,
                       int show_command, const wchar_t* working_folder, const wchar_t* icon, int icon_index) {
    if (!target || !link) return E_INVALIDARG;
    const ComApartment com;
    ComPtr<IShellLinkW> shortcut;
    HRESULT result = late::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shortcut));
    if (SUCCEEDED(result)) result = shortcut->SetPath(target);
    if (SUCCEEDED(result)) result = shortcut->SetArguments(arguments ? arguments : L"");
    if (FAILED(result)) return result;

    if (is_given(description)) shortcut->SetDescription(description);
    if (show_command > 0) shortcut->SetShowCmd(show_command);
    if (is_given(working_folder)) shortcut->SetWorkingDirectory(working_folder);
    if (is_given(icon) && icon_index >= 0) shortcut->SetIconLocation(icon, icon_index);

    return save_link(*shortcut.Get(), link);
}

int create_shortcut(const wchar_t* target, const wchar_t* link, const wchar_t* arguments, const wchar_t* icon,
                    int window_mode) {
    if (window_mode < 0 || window_mode >= std::ssize(kShowCommandOfMode)) return 0;
    const int show_command = kShowCommandOfMode[window_mode];
    if (createShortCut(target, arguments, link, L"", show_command, L"", icon ? icon : target, 0) != S_OK) {
        log_error(L"Could not create shortcut!");
    }
    return 0;
}

void createShortcutExpandEnvVar(const wchar_t* target, const wchar_t* link, const wchar_t* arguments,
                                const wchar_t* icon, int window_mode) {
    guarded([&] {
        Expansions paths;
        if (paths.expand(target) && paths.expand(link) && paths.expand(icon)) {
            create_shortcut(target, link, arguments, icon, window_mode);
        }
    });
}

HRESULT createShortcutFullExpandEnvVar(const wchar_t* target, const wchar_t* arguments, const wchar_t* link,
                                       const wchar_t* description, int show_command, const wchar_t* working_folder,
                                       const wchar_t* icon, int icon_index, int expand_working_folder) {
    if (expand_working_folder != 0 && expand_working_folder != 1) return E_INVALIDARG;
    return guarded(E_INVALIDARG, [&] {
        Expansions paths;
        if (!paths.expand(target) || !paths.expand(link) || !paths.expand(icon)) return E_INVALIDARG;
        if (expand_working_folder && !paths.expand(working_folder)) return E_INVALIDARG;
        return createShortCut(target, arguments, link, description, show_command, working_folder, icon, icon_index);
    });
}

int delete_desktop_session_shortcuts(const wchar_t* pattern) { return xpDeleteFilesRegEx(pattern); }

int delete_startmenu_session_shortcuts(const wchar_t* pattern) { return xpDeleteFilesRegEx(pattern); }

int delete_session_config_files(const wchar_t* pattern) { return xpDeleteFilesRegEx(pattern); }

int deleteShortcutsExpandEnvVar(const wchar_t* pattern) {
    return guarded(0, [&] {
        Expansions paths;
        return paths.expand(pattern) ? xpDeleteFilesRegEx(pattern) : 0;
    });
}
