#include "hostutil/internal.h"

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/os.h"

namespace vemo::hostutil {
namespace {

template <class Char> Char* copy_to_heap(std::basic_string_view<Char> text) {
    Char* const copy = heap_new<Char>(text.size() + 1);
    if (copy) copy_cut(text, copy, text.size() + 1);
    return copy;
}

}  // namespace

std::wstring own_log_name() {
    if (!kBuild.is_static) return kBuild.log_name;
    return xplogProcessName ? from_ansi(xplogProcessName) : L"";
}

std::wstring system_message(DWORD error) {
    constexpr DWORD kFlags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    Unique<wchar_t*, LocalFree> text;
    const DWORD length = FormatMessageW(kFlags, nullptr, error, 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    return length > 0 ? text.get() : L"";
}

std::optional<std::wstring> expand_or_log(const wchar_t* text) {
    if (text && ExpandEnvironmentStringsW(text, nullptr, 0) > 0) return expand_environment(text);
    log_error(L"Can not expand the system variables in %s", text);
    return std::nullopt;
}

std::wstring native_system_path(std::wstring_view path) {
    constexpr std::wstring_view kSystem = L"\\system32\\";
    const size_t at = to_lower(path).find(kSystem);
    if (at == std::wstring_view::npos || !IsWow64()) return std::wstring(path);
    return std::wstring(path.substr(0, at)) + L"\\Sysnative\\" + std::wstring(path.substr(at + kSystem.size()));
}

void heap_free(void* block) {
    if (block && !HeapFree(GetProcessHeap(), 0, block))
        log_error(L"Call to HeapFree has failed (%u)\n", GetLastError());
}

wchar_t* heap_text(std::wstring_view text) { return copy_to_heap(text); }
char* heap_text(std::string_view text) { return copy_to_heap(text); }

Widened::Widened(const char* text) noexcept {
    if (text) guarded([&] { text_ = from_ansi(text); });
}

}  // namespace vemo::hostutil
