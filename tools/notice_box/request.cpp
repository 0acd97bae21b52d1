#include "tools/notice_box/request.h"

#include <cstdio>
#include <cwchar>
#include <span>
#include <string_view>

namespace notice {
namespace {

constexpr size_t kMaxTextLength = 1023;

constexpr std::wstring_view kTranslated = L".displayname[";

// Options count only in their own places: the value of `option` when it is the pair with that number.
std::optional<std::wstring> valueAt(std::span<const std::wstring> words, size_t pair, const wchar_t* option) {
    if (2 * pair + 1 >= words.size() || words[2 * pair] != option) return std::nullopt;
    return words[2 * pair + 1].substr(0, kMaxTextLength);
}

int timeoutAt(std::span<const std::wstring> words, size_t pair) {
    return static_cast<int>(std::wcstol(valueAt(words, pair, L"-to").value_or(L"").c_str(), nullptr, 10));
}

// "a.b.displayname[de_DE]" names the text of "a.b" in German; any other path is a class path alone.
void takeClassPath(Request& request, const std::wstring& path) {
    const size_t start = path.rfind(kTranslated);
    if (start == std::wstring::npos || start == 0 || !path.ends_with(L']')) {
        request.classPath = path;
        return;
    }
    const size_t language = start + kTranslated.size();
    request.classPath = path.substr(0, start);
    request.language = path.substr(language, path.size() - 1 - language);
}

}  // namespace

std::optional<Request> parseRequest(const std::vector<std::wstring>& line) {
    std::span<const std::wstring> words(line);
    // The display is the message service's to choose; this box shows where it runs.
    if (words.size() >= 2 && words[0] == L"--display") words = words.subspan(2);

    const auto message = valueAt(words, 0, L"-m");
    const auto title = valueAt(words, 1, L"-t");
    if (const auto type = valueAt(words, 2, L"-mt"); message && title && type) {
        return Request{.texts = {*message, *title}, .typeWord = *type, .timeoutSeconds = timeoutAt(words, 3)};
    }
    const auto classPath = valueAt(words, 0, L"-c");
    if (const auto type = valueAt(words, 1, L"-mt"); classPath && type) {
        Request request{.typeWord = *type, .timeoutSeconds = timeoutAt(words, 2)};
        takeClassPath(request, *classPath);
        return request;
    }
    return std::nullopt;
}

void printUsage() {
    std::fputs(
        "\n Usage: notice_box.exe [-m -t -mt [-to]]|[-c -mt [-to]]|[-h]\n\n"
        "-c classpath classpath in setup.def for messagetext\n"
        "-m message messagetext\n"
        "-t title set window title\n"
        "-mt type set message type (INFORMATION|WARNING|FAILURE|QUESTION)\n"
        "-to timeout set message timeout\n"
        "-h help show this help\n\n"
        "Return values are:\n"
        "0            OK clicked\n"
        "1            Cancel clicked\n",
        stdout);
}

}  // namespace notice
