#include "hostutil/options.h"

#include <cwchar>
#include <string_view>
#include <utility>

namespace {

constexpr int kEnd = -1;
constexpr int kBadOption = '?';

bool is_option_group(std::wstring_view word) { return word.size() > 1 && word[0] == L'-' && word != L"--"; }

}  // namespace

int xpgetopt(int argc, wchar_t* const argv[], const wchar_t* letters, wchar_t** argument, int* next, wchar_t** group) {
    if (!argv || !letters || !argument || !next || !group) return kEnd;
    const auto next_word = [&] { return *next < argc ? argv[*next] : nullptr; };
    *argument = nullptr;
    if (*next <= 0) {
        *next = 1;
        *group = nullptr;
    }
    if (!*group || **group == 0) {
        const std::wstring_view word = next_word() ? next_word() : L"";
        if (!is_option_group(word)) {
            if (word == L"--") ++*next;
            *argument = next_word();
            return kEnd;
        }
        *group = argv[(*next)++] + 1;
    }

    const wchar_t letter = *(*group)++;
    const wchar_t* const known = std::wcschr(letters, letter);
    if (!known || letter == L':') return kBadOption;
    if (known[1] != L':') return letter;

    *argument = std::exchange(*group, nullptr);
    if (**argument != 0) return letter;
    *argument = next_word();
    if (!*argument) return kBadOption;
    ++*next;
    return letter;
}
