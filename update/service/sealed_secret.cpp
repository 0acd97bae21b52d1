#include "update/service/sealed_secret.h"

#include <windows.h>
// wincrypt.h needs the types of windows.h.
#include <wincrypt.h>

#include "base/handles.h"
#include "base/text.h"

namespace vemo::update {
namespace {

std::optional<std::string> transform(const std::string& input, bool sealing) {
    DATA_BLOB in{static_cast<DWORD>(input.size()), reinterpret_cast<BYTE*>(const_cast<char*>(input.data()))};
    DATA_BLOB out{};
    constexpr DWORD kFlags = CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN;
    const BOOL done = sealing ? CryptProtectData(&in, L"update source", nullptr, nullptr, nullptr, kFlags, &out)
                              : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, kFlags, &out);
    if (!done) return std::nullopt;
    const LocalPtr<BYTE> owner(out.pbData);
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    if (!sealing) return result;
    const std::string text = to_hex(result);
    SecureZeroMemory(result.data(), result.size());
    return text;
}

}  // namespace

std::optional<std::string> seal(const std::string& secret) { return transform(secret, true); }

std::optional<std::string> unseal(const std::string& sealed) {
    const std::optional<std::string> bytes = from_hex(sealed);
    return bytes ? transform(*bytes, false) : std::nullopt;
}

}  // namespace vemo::update
