#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "base/boundary.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"
#include "hostutil/system.h"
#include "hostutil/text.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kNoList = -1;
constexpr size_t kMostProcesses = 4096;
constexpr DWORD kNameSize = 1024;

struct RunningProcess {
    DWORD id;
    UniqueHandle handle;  // keeps the id from passing to another process
    std::wstring name;
};

// Those that we may look into.
std::optional<std::vector<RunningProcess>> running_processes() {
    std::vector<DWORD> ids(kMostProcesses);
    DWORD size = 0;
    if (!EnumProcesses(ids.data(), kMostProcesses * sizeof(DWORD), &size)) return std::nullopt;
    ids.resize(size / sizeof(DWORD));
    std::vector<RunningProcess> processes;
    for (const DWORD id : ids) {
        UniqueHandle handle(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
        wchar_t name[kNameSize];
        if (get_process_name(handle.get(), name, kNameSize)) processes.push_back({id, std::move(handle), name});
    }
    return processes;
}

bool end_process(DWORD id) {
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    return process && TerminateProcess(process.get(), 0);
}

// The static build tells its console instead of the log.
void tell_name(const std::wstring& name) {
    if (kBuild.is_static) std::printf("Taskname: %ls\n", name.c_str());
    log_debug(L"Taskname: %s\n", name);
}

void tell_survivor(const std::wstring& name) {
    if (kBuild.is_static) std::printf("ERROR: Process '%ls' found but not killed\n", name.c_str());
    log_debug(L"ERROR: Process '%s' found  but not killed\n", name);
}

}  // namespace

int get_process_name(HANDLE process, wchar_t* name, DWORD characters) {
    if (!process || !name || characters == 0) return 0;
    wchar_t text[kNameSize] = L"";
    DWORD size = kNameSize;
    // The modules of a process that is still starting, or has the other word size, cannot be read.
    if (!GetModuleBaseNameW(process, nullptr, text, kNameSize - 1) &&
        !QueryFullProcessImageNameW(process, 0, text, &size))
        return 0;
    const wchar_t* const backslash = std::wcsrchr(text, L'\\');
    copy_cut(backslash ? backslash + 1 : text, name, characters);
    return 1;
}

int winsys_get_process_by_name(const wchar_t* name) {
    return guarded(kNoList, [&] {
        const auto processes = running_processes();
        if (!processes) return kNoList;
        for (const RunningProcess& process : *processes)
            if (wcscasecmp(process.name.c_str(), name) == 0) return static_cast<int>(process.id);
        return 0;
    });
}

int winsys_terminate_process(DWORD process_id) {
    winsys_set_privilege("SeDebugPrivilege");
    const bool ended = end_process(process_id);
    if (kBuild.is_static) return ended ? 0 : -1;
    return ended;
}

int find_and_terminate_process(const wchar_t* name, int log_names, int check_only) {
    return guarded(kNoList, [&] {
        const auto processes = name ? running_processes() : std::nullopt;
        if (!processes) return kNoList;
        for (const RunningProcess& process : *processes) {
            if (log_names == 1) tell_name(process.name);
            if (process.name != name) continue;
            if (check_only) return 1;
            if (!end_process(process.id)) tell_survivor(process.name);
        }
        return 0;
    });
}
