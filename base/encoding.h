// Conversions between UTF-16 and the narrow encodings. What cannot be converted becomes a replacement character.
#pragma once

#include <string>
#include <string_view>

namespace vemo {

std::wstring from_code_page(unsigned code_page, std::string_view text);
std::string to_code_page(unsigned code_page, std::wstring_view text);

std::wstring from_utf8(std::string_view text);
std::string to_utf8(std::wstring_view text);

// The system's ANSI code page, which the narrow Windows calls use.
std::wstring from_ansi(std::string_view text);
std::string to_ansi(std::wstring_view text);

// UTF-16LE text as bytes, and back. An odd last byte is dropped.
std::string_view utf16_bytes(std::wstring_view text);
std::wstring from_utf16_bytes(std::string_view bytes);

// The content of a text file: UTF-16LE or UTF-8 behind its byte-order mark, ANSI without one.
std::wstring decode_text(std::string_view bytes);

}  // namespace vemo
