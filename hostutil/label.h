// Translated texts from the setup store. Only libhostutil has this.
#pragma once

extern "C" {

// The display name of a class in the language ("de_DE"), else in English, else `fallback` itself. The text is cut to
// 1023 characters and valid until the next call. For one thread only.
const wchar_t* getLabel(const wchar_t* class_path, const wchar_t* language, const wchar_t* fallback);
}
