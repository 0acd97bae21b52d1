// Files of "<Name>value</Name>" lines in the ANSI code page. Names are matched with case and values are not trimmed.
// Each function gives null or a text that the caller frees on the process heap.
#pragma once

extern "C" {

wchar_t* get_tag_value_infofile(const wchar_t* opening_tag, const wchar_t* closing_tag, const wchar_t* text);
wchar_t* read_value_from_infofile(const wchar_t* path, const wchar_t* name);

// A value of the main configuration file, vemo.conf.
wchar_t* getVemoConfigPath(const wchar_t* name);
}
