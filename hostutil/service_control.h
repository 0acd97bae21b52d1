// Starting, stopping and asking other services, which needs administrator rights, and the tests for those rights.
#pragma once

#include <windows.h>

extern "C" {

enum { SERVICE_CTRL_START = 1024, SERVICE_START_TYPE_DELAYED = 255 };

// Starts the service or sends it a control code. 0; or -10, -11 or -12 when the service manager, the service or the
// request fails, with the Windows error in errno.
int service_ctrl(const wchar_t* name, int code);

// These poll once a second and give -1 and errno on a failure.
// While the service is in `state`; then 0.
int service_wait(const wchar_t* name, DWORD state);
// The same, and 0 also when the polls run out.
int service_wait_time(const wchar_t* name, DWORD state, int polls);
// Until the service is in `state`; -1 when the polls run out.
int service_wait_time_for_state(const wchar_t* name, DWORD state, int polls);

// A start type is SERVICE_BOOT_START to SERVICE_DISABLED, or SERVICE_START_TYPE_DELAYED. A failure is logged, and -1.
int setServiceStartType(const wchar_t* name, int start_type);
int getServiceStartType(const wchar_t* name);
int getServiceState(const wchar_t* name);

// Whether the user is, even indirectly, in a local group named "Administrators".
int is_luser_admin(const wchar_t* user);
// Whether the calling thread is in the built-in group of administrators.
int is_user_admin();

// Static build only.
int service_ctrlA(const char* name, int code);
}
