// The endpoint of Windows' Core Audio, in process.
#pragma once

#include <memory>

#include "devservices/mixerctl/endpoint.h"

namespace devservices {

std::unique_ptr<Endpoint> make_core_audio_endpoint();

}  // namespace devservices
