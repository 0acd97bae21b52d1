#include "hostutil/internal.h"

const vemo::hostutil::Build vemo::hostutil::kBuild{.is_static = true, .log_name = nullptr};
