#pragma once

#include "logon/common/credential_provider.h"

namespace vemo::logon {

// Tells the session service who is about to log on, when the name has the form domain\user. Windows has not checked
// the password yet. The password never leaves this call.
void report_logon(const Serialization& serialization);

}  // namespace vemo::logon
