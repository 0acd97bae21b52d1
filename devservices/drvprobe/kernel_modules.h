// The kernel modules that Windows has loaded now.
#pragma once

#include "devservices/drvprobe/verdict.h"

namespace devservices {

LoadedModules loaded_modules();

}  // namespace devservices
