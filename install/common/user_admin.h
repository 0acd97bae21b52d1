#pragma once

#include <windows.h>

// Whether the user belongs to the local Administrators group, also behind the filtered token of User Account Control.
// What the linked token tells is printed. S_OK when the test ran to its end; after a failure the flag is FALSE.
HRESULT IsUserAdmin(BOOL* administrator);
