// The helper library for C++ programs; works with the DLLs and the static build alike.
//
//     constexpr Log kLog{L"bootprepd"};
//     const std::wstring marker = path_of(L"reboot_ini", L"E:\\data\\reboot.ini");
//     if (!create_marker(marker)) kLog.error(L"Could not create %s", marker);
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "base/files.h"
#include "base/registry.h"
#include "hostutil/logging.h"
#include "hostutil/os.h"
#include "hostutil/path_table.h"
#include "hostutil/scrambler.h"
#include "hostutil/tag_file.h"

namespace vemo {

// Messages under one log name. "%s" takes wide text and "%S" narrow text, as a pointer or a std:: string.
struct Log {
    const wchar_t* name;

    void debug(const wchar_t* format, const auto&... values) const { xplogDbg(name, format, plain(values)...); }
    void info(const wchar_t* format, const auto&... values) const { xplogInf(name, format, plain(values)...); }
    void warning(const wchar_t* format, const auto&... values) const { xplogWarn(name, format, plain(values)...); }
    void error(const wchar_t* format, const auto&... values) const { xplogErr(name, format, plain(values)...); }

    // What may go through "...".
    template <class Value> static auto plain(const Value& value) {
        if constexpr (requires { value.c_str(); }) {
            return value.c_str();
        } else {
            static_assert(std::is_scalar_v<std::decay_t<Value>>);
            return value;
        }
    }
};

// The path of a key; a single blank, which names no file, when the table lacks it.
inline std::wstring path_of(const wchar_t* key) { return keyvallist_ValueByKey(key); }

// The same on systems that have a path table, and `built_in` on the others.
inline std::wstring path_of(const wchar_t* key, const std::wstring& built_in) {
    return isOsWindows7OrAbove() ? path_of(key) : built_in;
}

// Whether the device keeps its data files on E: rather than on D:.
inline bool data_drive_is_e() {
    return read_value(HKEY_LOCAL_MACHINE, L"SYSTEM\\VEMO", L"FirmwareVersion").has_value();
}

// An empty file whose presence is the message.
inline bool create_marker(const std::wstring& path) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return static_cast<bool>(
        UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, 0, nullptr)));
}

// Copies and frees a text that the library made on the process heap.
template <class Char> std::optional<std::basic_string<Char>> take_text(Char* text) {
    const HeapPtr<Char> owner(text);
    if (!text) return std::nullopt;
    return text;
}

inline std::optional<std::wstring> tag_value(const std::wstring& path, const wchar_t* name) {
    return take_text(read_value_from_infofile(path.c_str(), name));
}

// A folder that vemo.conf names: "CONFIG", "RAMDRIVE" or "VEMO".
inline std::optional<std::wstring> configured_folder(const wchar_t* name) { return take_text(getVemoConfigPath(name)); }

// A password from its stored form; nothing when that is malformed.
inline std::optional<std::wstring> unscrambled(const std::string& form) { return take_text(ica_decrypt(form.c_str())); }

}  // namespace vemo
