// drvprobe: tells whether the kernel driver of the given file name is loaded, on the console and in a result file.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "base/encoding.h"
#include "base/handles.h"
#include "devservices/drvprobe/kernel_modules.h"
#include "devservices/drvprobe/verdict.h"
#include "hostutil/files.h"
#include "hostutil/logging.h"
#include "hostutil/text.h"

namespace devservices {
namespace {

constexpr wchar_t kLogName[] = L"drvprobe";
constexpr wchar_t kResultFile[] = L"E:\\data\\driver_loaded.ini";

int probe(const std::wstring& driver) {
    // The file is there, if empty, even when the modules cannot be listed.
    const vemo::UniqueHandle result(
        xpCreateFile(kResultFile, xpFileExists(kResultFile) ? XP_FILE_APPEND : XP_FILE_CREATE));
    const Verdict verdict = judge(driver, loaded_modules(), wcscasecmp);
    std::fputs(vemo::to_ansi(verdict.console).c_str(), stdout);
    if (!verdict.error_line.empty()) xplogErr(kLogName, L"%s", verdict.error_line.c_str());
    if (!verdict.debug_line.empty()) xplogDbg(kLogName, L"%s", verdict.debug_line.c_str());
    if (verdict.file_text && result) xpWriteLine(result.get(), verdict.file_text->c_str());
    return verdict.exit_code;
}

}  // namespace
}  // namespace devservices

int wmain() {
    int count = 0;
    const vemo::LocalPtr<wchar_t*> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments) ErrorExit(L"CommandLineToArgvW");
    if (count != 2) return 0;
    return devservices::probe(arguments.get()[1]);
}
