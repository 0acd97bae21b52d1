#include <windows.h>

#include <utility>

#include "hostutil/path_table.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) prepareKeyValueList();
    if (reason == DLL_PROCESS_DETACH) keyvallist_free(std::exchange(regItem, nullptr));
    return TRUE;
}
