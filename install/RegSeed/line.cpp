#include "install/RegSeed/line.h"

#include <algorithm>
#include <cstring>

#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/os.h"

namespace vemo::regseed {
namespace {

constexpr std::wstring_view kSeparator = L"\";\"";
constexpr std::wstring_view kLineBreakers{L"\r\n\0", 3};
// "raw:" and the number of the registry type; the data is then the value's bytes in hexadecimal.
constexpr std::wstring_view kRawType = L"raw:";

enum Field { kPath, kType, kName, kData, kFirstCondition, kMostFields = kFirstCondition + 2 };

Mark take_prefix(std::wstring_view& text) {
    constexpr std::pair<std::wstring_view, Mark> kPrefixes[] = {
        {L"--", Mark::ignored}, {L"++", Mark::none}, {L"-", Mark::minus}, {L"+", Mark::plus}};
    for (const auto& [prefix, mark] : kPrefixes) {
        if (!text.starts_with(prefix)) continue;
        text.remove_prefix(prefix.size());
        return mark;
    }
    return Mark::none;
}

// Empty unless the text is a row of quoted fields.
std::vector<std::wstring> split_fields(std::wstring_view text) {
    if (text.size() < 2 || text.front() != L'"' || text.back() != L'"') return {};
    if (text.find_first_of(kLineBreakers) != text.npos) return {};
    text = text.substr(1, text.size() - 2);

    std::vector<std::wstring> fields;
    for (size_t end; (end = text.find(kSeparator)) != text.npos; text.remove_prefix(end + kSeparator.size())) {
        fields.emplace_back(text.substr(0, end));
    }
    fields.emplace_back(text);
    return fields;
}

// Undoing such a line would delete everything that the hive holds.
bool names_whole_hive(const RegLine& line) {
    return line.name.empty() && trim(line.root == L"HKU" ? line.key_rest() : line.key, L"\\").empty();
}

// A 32-bit Windows has one registry view, which the lines of either mark reach.
bool has_two_views() {
    static const bool two = sizeof(void*) == 8 || IsWow64();
    return two;
}

std::wstring data_of(const RegValue& value) {
    DWORD number = 0;
    if (value.type != REG_DWORD || value.bytes.size() != sizeof number) return value.text();
    std::memcpy(&number, value.bytes.data(), sizeof number);
    return format(L"%lx", number);
}

}  // namespace

HKEY RegLine::hive() const {
    const std::pair<std::wstring_view, HKEY> hives[] = {{L"HKLM", HKEY_LOCAL_MACHINE},
                                                        {L"HKCR", HKEY_CLASSES_ROOT},
                                                        {L"HKU", HKEY_USERS},
                                                        {L"HKCU", HKEY_CURRENT_USER}};
    for (const auto& [abbreviation, handle] : hives) {
        if (root == abbreviation) return handle;
    }
    return nullptr;
}

RegValue RegLine::value() const {
    if (exact) return *exact;
    if (type == L"dword") return RegValue::of_dword(std::wcstoul(data.c_str(), nullptr, 16));
    if (type == L"hex(7)") return RegValue::of_texts({data});
    return RegValue::of_text(data, type == L"hex(2)" ? REG_EXPAND_SZ : REG_SZ);
}

std::wstring RegLine::key_rest() const { return key.substr(std::min(first_part().size() + 1, key.size())); }

std::wstring RegLine::identity() const {
    return to_lower(path() + L"\n" + name) + (x64 && has_two_views() ? L"\n64" : L"\n32");
}

RegLine RegLine::at(std::wstring other_root, std::wstring other_key) const {
    RegLine moved = *this;
    moved.root = std::move(other_root);
    moved.key = std::move(other_key);
    return moved;
}

std::wstring label_of(std::wstring_view text) {
    const size_t end = text.find(L';');
    return std::wstring(text.substr(0, end == text.npos ? 0 : end));
}

std::optional<RegLine> parse_line(std::wstring_view text) {
    RegLine line{.label = label_of(text)};
    text = trim(text.substr(text.find(L';') + 1));
    line.mark = take_prefix(text);
    if (line.mark == Mark::ignored) return line;

    std::vector<std::wstring> fields = split_fields(text);
    if (fields.empty() || fields.size() > kMostFields) return std::nullopt;
    fields.resize(kMostFields);

    const size_t slash = fields[kPath].find(L'\\');
    if (slash == std::wstring::npos) return std::nullopt;
    line.root = fields[kPath].substr(0, slash);
    line.key = fields[kPath].substr(slash + 1);
    line.type = fields[kType];
    line.name = fields[kName];
    line.data = fields[kData];
    for (size_t condition = kFirstCondition; condition < kMostFields; ++condition) {
        line.x64 |= equals_nocase(fields[condition], L"X64");
        line.wes7 |= equals_nocase(fields[condition], L"WES7");
    }
    if (!line.hive() || names_whole_hive(line)) return std::nullopt;
    return line;
}

std::optional<RegLine> parse_backup_line(std::wstring_view text) {
    std::optional<RegLine> line = parse_line(text);
    if (!line || !line->type.starts_with(kRawType)) return line;
    const auto type = parse_number<DWORD>(std::wstring_view(line->type).substr(kRawType.size()));
    const auto bytes = from_hex(to_utf8(line->data));
    if (!type || !bytes) return std::nullopt;
    line->exact = RegValue{*type, *bytes};
    return line;
}

std::wstring format_line(const RegLine& line) {
    std::vector<std::wstring> fields = {line.path(), line.type, line.name, line.data};
    if (line.x64) fields.emplace_back(L"X64");
    return line.label + L";\"" + join(fields, kSeparator) + L"\"";
}

std::wstring format_backup_line(RegLine line, const RegValue& old_value) {
    line.data = data_of(old_value);
    const std::wstring readable = format_line(line);
    const std::optional<RegLine> read_back = parse_backup_line(from_ansi(to_ansi(readable)));
    if (read_back && read_back->value() == old_value) return readable;

    line.type = std::wstring(kRawType) + std::to_wstring(old_value.type);
    line.data = from_utf8(to_hex(old_value.bytes));
    return format_line(line);
}

std::wstring replace_placeholders(std::wstring data, const std::wstring& folder, std::wstring_view kind) {
    struct Drive {
        const wchar_t* placeholder;
        const wchar_t* on_thin_client;
        const wchar_t* emulated;
    };
    constexpr Drive kDrives[] = {{L"{config}", L"E:\\data", L"\\e_config_data"},
                                 {L"{ramdrive}", L"Z:", L"\\z_ramdrive"},
                                 {L"{wfs}", L"D:", L"\\d_wfs"}};
    data = replace_all(data, L"{app}", folder);
    for (const Drive& drive : kDrives) {
        std::wstring path;
        if (kind == L"VEMO") path = drive.on_thin_client;
        if (kind == L"DIRUV") path = folder + drive.emulated;
        data = replace_all(data, drive.placeholder, path);
    }
    return data;
}

}  // namespace vemo::regseed
