// The console text of the installation helpers, which is UTF-16 so that every letter of a name or path comes out.
#pragma once

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// Call before the first output: from then on only the wide print functions may write to standard output.
inline void print_utf16_to_stdout() { _setmode(_fileno(stdout), _O_U16TEXT); }
