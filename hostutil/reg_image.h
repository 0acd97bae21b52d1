// Registry keys and values collected in memory and saved as a file for `reg import`. An image starts as a null
// pointer. Paths and names are compared without case; new ones go to the front.
#pragma once

#include <windows.h>

extern "C" {

// In place of a type: the import deletes the value.
enum { XP_REG_DELETE = 900 };

struct xp_reg_value {
    xp_reg_value* next;
    wchar_t* name;  // "@" is the default value
    void* data;
    DWORD size;
    DWORD type;
};

struct xp_reg_key {
    xp_reg_key* next;
    wchar_t* path;
    xp_reg_value* values;
};

// 0, or -1 with the image as it was. A path or name with a line break is refused.
int xp_reg_create_key(xp_reg_key** image, const wchar_t* path);
int xp_reg_set_value(xp_reg_key** image, const wchar_t* path, const wchar_t* name, DWORD type, const void* data,
                     DWORD size);

// Of any length. An empty image deletes the file. 0; ERROR_NOT_ENOUGH_MEMORY; or -1 when it cannot be written.
int xp_reg_save(const xp_reg_key* image, const wchar_t* file);
void xp_reg_free(xp_reg_key* image);
}
