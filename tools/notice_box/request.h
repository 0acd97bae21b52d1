// The command line of notice_box.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace notice {

struct Texts {
    std::wstring message;
    std::wstring title;
};

struct Request {
    // When there is one, the texts are still to be read from the setup store.
    std::optional<std::wstring> classPath;
    // Set when the sender named the translated text itself ("<class path>.displayname[<language>]").
    std::optional<std::wstring> language;
    Texts texts;
    std::wstring typeWord;
    // 0 for none.
    int timeoutSeconds = 0;
};

// "-m text -t title -mt type" or "-c classpath -mt type", each with an optional "-to seconds", and each perhaps behind
// "--display <name>", as the agent asks its questions. The class path may name its translated text. Nothing for any
// other line.
std::optional<Request> parseRequest(const std::vector<std::wstring>& words);

void printUsage();

}  // namespace notice
