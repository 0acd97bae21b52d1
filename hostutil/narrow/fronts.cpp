#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/charsets.h"
#include "hostutil/files.h"
#include "hostutil/hardware.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"
#include "hostutil/service_control.h"
#include "hostutil/service_host.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// A list of texts that ends in an empty one.
std::wstring widened_list(const char* list) {
    const char* end = list;
    while (*end) end += std::strlen(end) + 1;
    return from_ansi({list, end + 1});
}

}  // namespace

int icservice_install_fullA(const char* name, const char* group, DWORD type, DWORD start_type,
                            const char* dependencies) {
    return guarded(1, [&] {
        return icservice_install_full(Widened(name), Widened(group), type, start_type,
                                      dependencies ? widened_list(dependencies).c_str() : nullptr);
    });
}

int icservice_installA(const char* name, const char* group, const char* dependencies) {
    return icservice_install_fullA(name, group, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, dependencies);
}

int icservice_uninstallA(const char* name) { return icservice_uninstall(Widened(name)); }
int icservice_add_failure_actionA(const char* name) { return icservice_add_failure_action(Widened(name)); }
int icservice_add_descriptionA(const char* name) { return icservice_add_description(Widened(name)); }
int service_ctrlA(const char* name, int code) { return service_ctrl(Widened(name), code); }

int xpFileExistsA(const char* path) { return xpFileExists(Widened(path)); }
int xpDeleteFilesRegExA(const char* pattern) { return xpDeleteFilesRegEx(Widened(pattern)); }
int FlushToDiskA(const char* drive) { return FlushToDisk(Widened(drive)); }

int xpGetFileDateA(const char* path, char* date, int size) {
    wchar_t wide[XP_DATE_SIZE];
    if (!date || size <= 0 || !xpGetFileDate(Widened(path), wide, true)) return 0;
    wideCharToAnsi(wide, date, size);
    return 1;
}

int getHwLocationParamA(const char* device_id, const char* item, char* value, int size) {
    wchar_t wide[512];
    if (!value) return -1;
    const int error = getHwLocationParam(Widened(device_id), Widened(item), wide, std::min<int>(size, std::size(wide)));
    if (!error) wideCharToAnsi(wide, value, size);
    return error;
}

int xp_sysexec_blockA(const char* command_line, int no_wait) {
    return xp_sysexec_block(Widened(command_line), no_wait);
}
int winsys_get_process_by_nameA(const char* name) { return winsys_get_process_by_name(Widened(name)); }

int find_and_terminate_processA(const char* name, int log_names, int check_only) {
    return find_and_terminate_process(Widened(name), log_names, check_only);
}
