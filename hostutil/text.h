// Small text helpers.
#pragma once

#include <cstddef>

extern "C" {

// 0 when equal without regard to case, else 1: they give no order.
int wcscasecmp(const wchar_t* a, const wchar_t* b);
int wcsncasecmp(const wchar_t* a, const wchar_t* b, size_t count);

// Takes the next token, which may be empty, and moves the cursor behind its delimiter. A token is cut to the buffer,
// whose size counts bytes. 1, or 0 at the end of the text.
int wcstringtok(const wchar_t* delimiter, const wchar_t** cursor, wchar_t* token, size_t size);

// Turns a leading "%SystemDrive%" into "C:" and leaves any other text as it is. Returns `path`.
char* replace_drive_letter(char* path, size_t size);

// A new GUID in braces and upper case. 0 or the COM error.
int uuid_generate(wchar_t text[39]);

// `length` - 1 different characters of "B" to "Y" and "1" to "8", but at most these 32, and a terminator.
void generateString(char* text, int length);
// Whether the candidate is such a character and not among the first `length` of the text.
int iclib_random_string_accepted(const char* text, int length, char candidate);

// Static build only. The last component of a path, which the caller frees with free(). Slashes take precedence over
// backslashes.
char* xp_basename(const char* path);

// Static build only. The standard CRC-32.
void crc32_init();
unsigned crc32_compute(const void* data, size_t size);
}
