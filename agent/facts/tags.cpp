#include "agent/facts/tags.h"

#include "base/encoding.h"
#include "base/files.h"
#include "hostutil/convenience.h"

namespace vemo {

std::optional<std::string> extract_tagged_text(std::string_view opening, std::string_view closing,
                                               std::string_view text) {
    if (opening.empty() || closing.empty()) {
        xplogErrA("Error: No valid tag");
        return std::nullopt;
    }
    if (text.empty()) {
        xplogErrA("Error: No valid text to search for the requested tag");
        return std::nullopt;
    }
    const size_t start = text.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t value = start + opening.size();
    const size_t end = text.find(closing, value);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(value, end - value));
}

std::string extract_field(std::string_view marker, std::string_view text) {
    const size_t start = text.find(marker);
    if (start == std::string_view::npos) return {};
    const std::string_view rest = text.substr(start + marker.size());
    return std::string(rest.substr(0, rest.find('<')));
}

std::optional<std::string> read_tag_from_file(std::string_view name, const std::wstring& path, Unmarked unmarked) {
    const std::optional<std::string> bytes = read_file(path);
    const std::string shown = to_ansi(path);
    if (!bytes) {
        xplogDbgA("Warning: Unable to open %s", shown.c_str());
        return std::nullopt;
    }
    if (bytes->empty()) {
        xplogDbgA("Warning: File %s is empty", shown.c_str());
        return std::nullopt;
    }
    const bool marked = bytes->starts_with("\xFF\xFE") || bytes->starts_with("\xEF\xBB\xBF");
    const std::string text = !marked && unmarked == Unmarked::utf8 ? *bytes : to_utf8(decode_text(*bytes));
    const std::string tag(name);
    return extract_tagged_text("<" + tag + ">", "</" + tag + ">", text);
}

std::wstring machinefacts_path() {
    if (data_drive_is_e()) return path_of(L"machinefacts_ini", L"E:\\data\\machinefacts.ini");
    return path_of(L"d_data_machinefacts_ini", L"D:\\data\\machinefacts.ini");
}

std::optional<std::string> read_machinefacts_tag(std::string_view name) {
    return read_tag_from_file(name, machinefacts_path());
}

}  // namespace vemo
