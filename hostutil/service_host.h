// The frame of a Windows service, one per process, and its installation.
#pragma once

#include <windows.h>

extern "C" {

// A program may keep fields of its own behind these. The record must live as long as the process.
struct icservice_desc {
    volatile int last_control;  // the latest SERVICE_CONTROL_ or user code, stored before a wait ends
    const wchar_t* name;
    void (*main)(icservice_desc* record);  // the service stops when it returns
};

struct icservice_descA {
    volatile int last_control;
    const char* name;
    void (*main)(icservice_descA* record);
};

// Returns when the service has stopped; 0 at once when the process was not started as a service.
int icservice_run(icservice_desc* record);

// Waits for a stop, a shutdown or a user code; each wakes one waiter. 0 also when the time runs out; -1 outside a
// service.
int icservice_sleep(DWORD milliseconds);
// 0 for a control request, 1 for the handle, WAIT_TIMEOUT, or -1.
int icservice_sleep_handle(DWORD milliseconds, HANDLE handle);

// Installs the running program, with an event-log source. `dependencies` is null or a list that ends in two zeros.
// 0 or 1, with the Windows error in errno.
int icservice_install_full(const wchar_t* name, const wchar_t* group, DWORD type, DWORD start_type,
                           const wchar_t* dependencies);
// The same for a process of its own that starts automatically.
int icservice_install(const wchar_t* name, const wchar_t* group, const wchar_t* dependencies);
// 0, or 1 when the service is not stopped or cannot be deleted.
int icservice_uninstall(const wchar_t* name);
// Restart a minute after a failure. 0 or 1.
int icservice_add_failure_action(const wchar_t* name);
// Always 0.
int icservice_add_description(const wchar_t* name);

// Static build only.
int icservice_runA(icservice_descA* record);
int icservice_install_fullA(const char* name, const char* group, DWORD type, DWORD start_type,
                            const char* dependencies);
int icservice_installA(const char* name, const char* group, const char* dependencies);
int icservice_uninstallA(const char* name);
int icservice_add_failure_actionA(const char* name);
int icservice_add_descriptionA(const char* name);
}
