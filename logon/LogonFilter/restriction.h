// What LogonFilter and LogonFilter64 differ in. Each links one implementation, which also names its log.
#pragma once

#include <span>

#include "logon/common/credential_provider.h"

namespace vemo::logon {

// Leaves only the management server's provider allowed, where users must log on through that server.
void restrict_providers(Scenario scenario, std::span<const GUID> providers, std::span<BOOL> allowed);

}  // namespace vemo::logon
