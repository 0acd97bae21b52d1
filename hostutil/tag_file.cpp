#include "hostutil/tag_file.h"

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

std::optional<std::wstring> read_tag_file(const wchar_t* path) {
    ULONGLONG size = 0;
    if (!xpGetFileSize(path, &size) || size == 0) {
        log_error(L"machinefacts_file, read_value_from_infofile() ERROR File is empty:%s", path);
        return std::nullopt;
    }
    const UniqueHandle file(xpCreateFile(path, XP_FILE_READ));
    const auto bytes = file ? read_all(file.get()) : std::nullopt;
    if (bytes) return from_ansi(*bytes);
    log_error(file ? L"Could not read %s" : L"Could not open %s", path);
    return std::nullopt;
}

}  // namespace

wchar_t* get_tag_value_infofile(const wchar_t* opening_tag, const wchar_t* closing_tag, const wchar_t* text) {
    if (!opening_tag || !closing_tag) {
        log_error(L"Error: No valid tag!");
        return nullptr;
    }
    if (!text) {
        log_error(L"Error: No valid text to search for the requested tag!");
        return nullptr;
    }
    const wchar_t* const opening = std::wcsstr(text, opening_tag);
    if (!opening) return nullptr;
    const wchar_t* const value = opening + std::wcslen(opening_tag);
    const wchar_t* const end = std::wcsstr(value, closing_tag);
    return end ? heap_text(std::wstring_view(value, end)) : nullptr;
}

wchar_t* read_value_from_infofile(const wchar_t* path, const wchar_t* name) {
    return guarded(nullptr, [&]() -> wchar_t* {
        const auto text = name ? read_tag_file(path) : std::nullopt;
        if (!text) return nullptr;
        return get_tag_value_infofile(format(L"<%s>", name).c_str(), format(L"</%s>", name).c_str(), text->c_str());
    });
}

wchar_t* getVemoConfigPath(const wchar_t* name) {
    log_debug(L"#### ERROR, xpconfig>getVemoConfigPath(): illegally usage of this function, requested tag:%s", name);
    return read_value_from_infofile(
        isOsWindows7OrAbove() ? keyvallist_ValueByKey(L"vemo_conf") : L"C:\\VEMO\\etc\\vemo.conf", name);
}
