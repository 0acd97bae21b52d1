// Reading a user's local groups from the list that the network management API gives. Not exported.
#pragma once

#include <windows.h>
// lm.h needs the types of windows.h.
#include <lm.h>

namespace vemo::hostutil {

// Whether one of the first `count` groups is named "Administrators".
bool names_administrators(const LOCALGROUP_USERS_INFO_0* groups, DWORD count);

}  // namespace vemo::hostutil
