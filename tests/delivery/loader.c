/* loader provider DLL CLSID: loads a credential plug-in as the logon host does and asks it for the class factory
 *                           of CLSID. Exits with 0 when the DLL loaded, exports both entries, made the factory,
 *                           and may be unloaded once the factory is released.
 * loader action DLL WORD [ARGUMENT...]: calls the store client's WORD_action with the command line
 *                           "cfgclient WORD ARGUMENT...", as the store's command-line tool does, and exits with its
 *                           result.
 * Built in both widths, so each plug-in is loaded by a host of its own width. */
#define COBJMACROS
#include <objbase.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef HRESULT(STDAPICALLTYPE* GetClassObject)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* CanUnloadNow)(void);
typedef int (*Action)(int, char**);

static HMODULE load(const char* path) {
    HMODULE dll = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!dll) fprintf(stderr, "cannot load %s: error %lu\n", path, GetLastError());
    return dll;
}

static int provider(const char* path, const char* clsid_text) {
    wchar_t wide[64];
    CLSID clsid;
    IClassFactory* factory = NULL;
    HMODULE dll = load(path);
    if (!dll) return 10;
    GetClassObject get_class_object = (GetClassObject)(void*)GetProcAddress(dll, "DllGetClassObject");
    CanUnloadNow can_unload = (CanUnloadNow)(void*)GetProcAddress(dll, "DllCanUnloadNow");
    if (!get_class_object || !can_unload) {
        fprintf(stderr, "%s lacks DllGetClassObject or DllCanUnloadNow\n", path);
        return 11;
    }
    MultiByteToWideChar(CP_ACP, 0, clsid_text, -1, wide, 64);
    if (FAILED(CLSIDFromString(wide, &clsid))) return 12;
    HRESULT before = can_unload();
    HRESULT result = get_class_object(&clsid, &IID_IClassFactory, (void**)&factory);
    if (FAILED(result) || !factory) {
        fprintf(stderr, "%s made no class factory for %s: 0x%08lx\n", path, clsid_text, (unsigned long)result);
        return 13;
    }
    IClassFactory_Release(factory);
    result = can_unload();
    printf("%s: factory for %s; DllCanUnloadNow 0x%08lx before, 0x%08lx after\n", path, clsid_text,
           (unsigned long)before, (unsigned long)result);
    /* With the factory gone the DLL holds nothing, and may go. */
    return result == S_OK ? 0 : 14;
}

static int action(const char* path, int argc, char** argv) {
    char name[64];
    HMODULE dll = load(path);
    if (!dll) return 10;
    snprintf(name, sizeof name, "%s_action", argv[0]);
    Action run = (Action)(void*)GetProcAddress(dll, name);
    if (!run) {
        fprintf(stderr, "%s exports no %s\n", path, name);
        return 11;
    }
    argv[-1] = "cfgclient";
    int result = run(argc + 1, argv - 1);
    fflush(stdout);
    return result;
}

int main(int argc, char** argv) {
    CoInitialize(NULL);
    if (argc == 4 && strcmp(argv[1], "provider") == 0) return provider(argv[2], argv[3]);
    if (argc >= 4 && strcmp(argv[1], "action") == 0) return action(argv[2], argc - 3, argv + 3);
    fprintf(stderr, "usage: loader provider DLL CLSID | loader action DLL WORD [ARGUMENT...]\n");
    return 2;
}
