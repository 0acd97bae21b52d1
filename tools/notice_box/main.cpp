// notice_box: shows one message box on top of all windows and gives the answer as its exit code.
#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/thread.h"
#include "cfgstore/client/session.h"
#include "hostutil/logging.h"
#include "hostutil/system.h"
#include "tools/notice_box/request.h"
#include "winkit/application.h"

namespace notice {
namespace {

constexpr wchar_t kLogName[] = L"notice_box";

enum ExitCode : int { kOkOrNo = 0, kYesOrTimeout = 1, kNotShown = -1 };

struct MessageType {
    const wchar_t* word;
    UINT style;
    const wchar_t* titleKey;
};

constexpr MessageType kTypes[] = {
    {L"INFORMATION", MB_OK | MB_ICONINFORMATION, L"userinterface.message.infotitle"},
    {L"WARNING", MB_OK | MB_ICONWARNING, L"userinterface.message.warningtitle"},
    {L"FAILURE", MB_OK | MB_ICONERROR, L"userinterface.message.failuretitle"},
    {L"QUESTION", MB_YESNO | MB_ICONQUESTION, L"userinterface.message.questiontitle"},
};

// The title comes in the language in which the message was found. A language that the sender chose is the only one
// tried.
std::optional<Texts> readSetupTexts(const Request& request, const MessageType& type) {
    vemo::cfg::Session store;
    if (!store) {
        xplogErr(kLogName, L"Can not connect to cfgstored!");
        return std::nullopt;
    }
    std::vector<std::wstring> languages = {std::wstring(L"en_US")};
    if (request.language) {
        languages = {*request.language};
    } else {
        languages.insert(languages.begin(), store.get(L"userinterface.language").value_or(L"en_us"));
    }
    const std::wstring& classPath = *request.classPath;
    int code = 0;
    for (const std::wstring& language : languages) {
        const std::wstring displayName = L".displayname[" + language + L"]";
        const auto message = store.attribute(classPath + displayName);
        if (message) return Texts{*message, store.attribute(type.titleKey + displayName).value_or(L"")};
        code = message.code();
    }
    xplogErr(kLogName, L"Can not get value %s from cfgstored! (Code %d)", classPath.c_str(), code);
    return std::nullopt;
}

[[noreturn]] void noticeTimeoutThread(int seconds) {
    xpwait(seconds);
    ExitProcess(kYesOrTimeout);
}

ExitCode showNoticeBox(const Texts& texts, const MessageType& type, int timeoutSeconds) {
    const bool timed =
        timeoutSeconds != 0 && vemo::start_detached([timeoutSeconds] { noticeTimeoutThread(timeoutSeconds); });
    const auto ask = [&] {
        return MessageBoxW(nullptr, texts.message.c_str(), texts.title.c_str(),
                           type.style | MB_SETFOREGROUND | MB_TOPMOST | MB_SYSTEMMODAL);
    };
    int answer = ask();
    const bool isQuestion = (type.style & MB_TYPEMASK) == MB_YESNO;
    if (isQuestion && timeoutSeconds != 0 && answer != IDYES && answer != IDNO) answer = ask();
    if (answer > 0) return answer == IDYES ? kYesOrTimeout : kOkOrNo;
    xplogErr(kLogName, L"The box could not be shown (%d, error %lu)", answer, GetLastError());
    // The time-out ends the run as it ends a box that nobody answers.
    if (timed) Sleep(INFINITE);
    return kNotShown;
}

int noticeBoxMain(winkit::Application& application) {
    const std::optional<Request> request = parseRequest(application.arguments().value_or(std::vector<std::wstring>()));
    if (!request) {
        printUsage();
        return kOkOrNo;
    }
    const auto* type = std::ranges::find_if(
        kTypes, [&](const MessageType& known) { return vemo::equals_nocase(known.word, request->typeWord); });
    if (type == std::end(kTypes)) return kOkOrNo;

    const std::optional<Texts> texts = request->classPath ? readSetupTexts(*request, *type) : request->texts;
    return texts ? showNoticeBox(*texts, *type, request->timeoutSeconds) : kNotShown;
}

}  // namespace
}  // namespace notice

int wmain() { return winkit::start(notice::noticeBoxMain); }
