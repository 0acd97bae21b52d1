#include "logon/LogonFilter/restriction.h"
#include "logon/common/plugin_files.h"

namespace vemo::logon {

const Log kLog{L"LogonFilter64"};

// The 64-bit filter has no store client, so it leaves every provider as the logon host passed it.
void restrict_providers(Scenario, std::span<const GUID>, std::span<BOOL>) {}

}  // namespace vemo::logon
