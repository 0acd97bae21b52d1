// The entries that one line contributes to the log.
#pragma once

#include "base/text.h"
#include "install/RegSeed/line.h"

namespace vemo::regseed {

struct ErrorText {
    std::wstring entries;

    // Adds an entry unless the code means success. Returns whether it does.
    bool check(long code, std::wstring_view doing, std::wstring_view subject) {
        if (code != 0)
            entries.append(format(L"Error (%ld) on ", code)).append(doing).append(L": ").append(subject) += L'\n';
        return code == 0;
    }
};

// How an entry names the value that a line writes.
inline std::wstring assignment(const RegLine& line) { return line.path() + L"\\" + line.name + L" -> " + line.data; }

inline std::wstring default_profile_assignment(const RegLine& line) {
    return assignment(line.at(line.root, L"Def\\" + line.key));
}

}  // namespace vemo::regseed
