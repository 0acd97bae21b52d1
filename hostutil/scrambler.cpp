#include "hostutil/scrambler.h"

#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/text.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// A form is the hexadecimal text of: the length plus one in two bytes, the key, and each byte of the password
// combined with the key and with the scrambled byte before it.
constexpr size_t kHeaderSize = 3;
constexpr char kKey = 0x5B;

char* scramble(std::string_view clear) {
    const size_t length_field = clear.size() + 1;
    if (length_field > 0xFFFF) return nullptr;
    std::string bytes{static_cast<char>(length_field >> 8), static_cast<char>(length_field), kKey};
    char previous = 0;
    for (const char byte : clear) {
        previous = static_cast<char>(byte ^ kKey ^ previous);
        bytes += previous;
    }
    return heap_text(to_hex(bytes));
}

wchar_t* unscramble(std::string_view form) {
    const size_t size = form.size() / 2;
    if (size < kHeaderSize) return heap_text(L"");
    const auto byte_at = [&](size_t index) { return hex2byte(&form[2 * index]); };
    const size_t length = std::max(byte_at(0) << 8 | byte_at(1), 1) - 1;
    if (length > size - kHeaderSize) return nullptr;
    std::string clear;
    for (size_t i = kHeaderSize; i < kHeaderSize + length; ++i)
        clear += static_cast<char>(byte_at(i) ^ byte_at(2) ^ (i > kHeaderSize ? byte_at(i - 1) : 0));
    return heap_text(from_utf8(clear.c_str()));
}

}  // namespace

unsigned char hex2byte(const char* digits) {
    if (!digits || strnlen(digits, 2) < 2) return 0;
    return parse_number<unsigned char>(std::string_view(digits, 2), 16).value_or(0);
}

char* ica_encrypt(const wchar_t* text) {
    return text ? guarded(nullptr, [&] { return scramble(to_utf8(text)); }) : nullptr;
}

char* ica_encrypt_ansi(const char* text) {
    return text ? guarded(nullptr, [&] { return scramble(text); }) : nullptr;
}

wchar_t* ica_decrypt(const char* form) {
    return form ? guarded(nullptr, [&] { return unscramble(form); }) : nullptr;
}
