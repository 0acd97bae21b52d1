// The default playback device's master volume, one step at a time, so that each step can fail on its own.
// Results are HRESULTs. Needs no Windows.
#pragma once

#include <cstdint>

namespace devservices {

using Result = std::int32_t;
constexpr Result kOk = 0, kAlready = 1;  // S_OK, S_FALSE

class Endpoint {
public:
    virtual ~Endpoint() = default;
    // Each `found` tells whether a call that succeeded gave its object.
    virtual Result initialize() = 0;
    virtual Result open_enumerator(bool& found) = 0;
    virtual Result open_default_device(bool& found) = 0;  // and lets the enumerator go
    virtual Result open_volume(bool& found) = 0;          // and lets the device go
    virtual Result set_level(float scalar) = 0;
    virtual Result set_mute(bool mute) = 0;
    // Lets go of what is still open.
    virtual void close() = 0;
};

}  // namespace devservices
