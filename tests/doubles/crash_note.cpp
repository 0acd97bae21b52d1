// The test device's "debugger": notes which program crashed, so that the test fails, and ends it.
#include "base/encoding.h"
#include "base/files.h"

using namespace vemo;

int wmain(int, wchar_t** argv) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, _wtol(argv[1])));
    wchar_t program[MAX_PATH] = L"an unknown program";
    DWORD room = MAX_PATH;
    QueryFullProcessImageNameW(process.get(), 0, program, &room);
    const bool noted = append_file(L"C:\\test\\crashes.txt", to_utf8(program) + '\n');
    TerminateProcess(process.get(), EXCEPTION_ACCESS_VIOLATION);
    return noted ? 0 : 1;
}
