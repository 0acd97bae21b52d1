#include "hostutil/internal.h"

const vemo::hostutil::Build vemo::hostutil::kBuild{.is_static = false, .log_name = L"hostutil64"};
