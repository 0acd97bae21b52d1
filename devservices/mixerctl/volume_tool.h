// What mixerctl does with its arguments. Needs no Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devservices/mixerctl/endpoint.h"

namespace devservices {

// The exit code's bits.
enum : int { kAudioFailed = 1, kBadArgument = 2, kOutOfRange = 4 };

constexpr std::uint32_t kVolumeUnchanged = 65536;
enum class Mute : std::uint8_t { unchanged = 0, on = 1, off = 2 };

struct Console {
    std::function<void(std::string_view)> write;
    std::function<void()> wait_for_key;
};

class VolumeTool {
public:
    VolumeTool(Endpoint& endpoint, Console console) : endpoint_(endpoint), console_(std::move(console)) {}

    // argv as given, the program's name first. Gives the exit code.
    int run(std::vector<std::string> arguments);

    // The HRESULT of the step that failed, or 0.
    Result set_master_volume_ex(std::uint32_t volume, Mute mute);

private:
    void trace(std::string_view text, int depth) const;
    void write_help() const;
    void set_volume_from(const std::string& argument);
    bool failed(Result result, int line);
    bool missing(bool found, const char* what, int line);

    Endpoint& endpoint_;
    Console console_;
    bool debug_ = false;
    bool help_ = false;
    int bits_ = 0;
    std::string program_;
};

// The value of a volume argument such as "V=50": exactly how some 32-bit signed number is written in decimal.
bool parse_volume(std::string_view argument, std::int32_t& value);

}  // namespace devservices
