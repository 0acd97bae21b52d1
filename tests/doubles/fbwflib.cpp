// The File-Based Write Filter's library, for tests/harness/write_filter.py.
#include "tests/doubles/calls.h"

using namespace vemo;

namespace {

constexpr wchar_t kNextBoot[] = L"C:\\test\\scripts\\fbwflib.next";
// Written when the two first differ. It lies on the RAM drive, so a restart puts the next state in force.
constexpr wchar_t kThisBoot[] = L"Z:\\fbwflib.now";

bool is_on_next() { return read_file(kNextBoot) == "1"; }
bool is_on_now() { return is_file(kThisBoot) ? read_file(kThisBoot) == "1" : is_on_next(); }

ULONG tell(ULONG* now, ULONG* next) {
    *now = is_on_now();
    *next = is_on_next();
    return scripted_error(L"fbwflib.error");
}

ULONG switch_to(bool on) {
    const std::wstring name = on ? L"enable" : L"disable";
    record_call("fbwflib", {name});
    // A test holds a switch to end its caller in the middle of it.
    while (script(L"fbwflib.hold")) Sleep(20);
    if (const DWORD error = scripted_error(L"fbwflib.error")) return error;
    if (const DWORD error = scripted_error(L"fbwflib." + name + L".error")) return error;
    return replace_file(kThisBoot, is_on_now() ? "1" : "0") && replace_file(kNextBoot, on ? "1" : "0") ? 0
                                                                                                       : GetLastError();
}

}  // namespace

extern "C" {
__declspec(dllexport) ULONG WINAPI FbwfIsFilterEnabled(ULONG* now, ULONG* next) { return tell(now, next); }
__declspec(dllexport) ULONG WINAPI FbwfEnableFilter() { return switch_to(true); }
__declspec(dllexport) ULONG WINAPI FbwfDisableFilter() { return switch_to(false); }

__declspec(dllexport) ULONG WINAPI FbwfIsVolumeProtected(const wchar_t* volume, ULONG* now, ULONG* next) {
    return equals_nocase(volume, L"C:") ? tell(now, next) : ERROR_INVALID_PARAMETER;
}
}
