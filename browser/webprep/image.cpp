#include "browser/webprep/image.h"

#include "base/encoding.h"

namespace webprep {

namespace {
constexpr std::wstring_view kHive = L"HKEY_USERS\\user\\";
constexpr std::wstring_view kBrowser = L"Software\\Microsoft\\Internet Explorer\\";
constexpr std::wstring_view kMachine = L"HKEY_LOCAL_MACHINE\\";
}  // namespace

std::wstring user_key(std::wstring_view below_hive) { return std::wstring(kHive) + std::wstring(below_hive); }

std::wstring table_key(std::wstring_view column) {
    if (column.starts_with(kMachine)) return std::wstring(column);
    if (column.starts_with(L"Software\\")) return user_key(column);
    return user_key(std::wstring(kBrowser) + std::wstring(column));
}

int Image::create_key(const std::wstring& path) { return xp_reg_create_key(&keys_, path.c_str()); }

int Image::set_text(const std::wstring& path, const std::wstring& name, std::wstring_view text, DWORD type) {
    // Stored with its terminator.
    const std::wstring data(text);
    const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return xp_reg_set_value(&keys_, path.c_str(), name.c_str(), type, data.c_str(), size);
}

int Image::set_dword(const std::wstring& path, const std::wstring& name, DWORD number) {
    return xp_reg_set_value(&keys_, path.c_str(), name.c_str(), REG_DWORD, &number, sizeof number);
}

int Image::set_binary(const std::wstring& path, const std::wstring& name, std::string_view bytes) {
    return xp_reg_set_value(&keys_, path.c_str(), name.c_str(), REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size()));
}

}  // namespace webprep
