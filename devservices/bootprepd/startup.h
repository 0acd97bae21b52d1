// The start-up sequence: the service's body.
#pragma once

#include "hostutil/service_host.h"

namespace bootprep {

void run_startup_sequence(icservice_desc* record);

}  // namespace bootprep
