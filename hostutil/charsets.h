// Conversions into the caller's buffer, whose size counts its own characters. Each gives the number of characters
// written with the terminator, or 0 on failure. An output that does not fit is cut, terminated, and a failure.
#pragma once

extern "C" {

int utf8ToWideChar(const char* text, wchar_t* output, int size);
int wideCharToUtf8(const wchar_t* text, char* output, int size);
int wideCharToAnsi(const wchar_t* text, char* output, int size);
int ansiToWideChar(const char* text, wchar_t* output, int size);

// In place, for at most 3071 characters. A failure leaves the text as it was.
int utf8ToAnsi(char* text, int size);
int ansiToUtf8(char* text, int size);

// Static build only.
int ansiToWideCharRaw(const char* text, wchar_t* output, int size);
}
