// A scanner for single-letter options that keeps its state with the caller.
#pragma once

extern "C" {

// The next option letter; in `letters` one followed by ":" takes an argument. '?' for an unknown letter or a missing
// argument. -1 at the end, with `*argument` at the first argument that is no option, or null.
// Start with `*next` at 0.
int xpgetopt(int argc, wchar_t* const argv[], const wchar_t* letters, wchar_t** argument, int* next, wchar_t** group);
}
