// The service: its control pipe, which starts and stops the worker, and its life under the service host.
#pragma once

#include "hostutil/service_host.h"

namespace vemo::update {

extern const char kServiceName[];

// Serves until the service is stopped or the system shuts down.
void update_service_body(icservice_descA* record);

}  // namespace vemo::update
