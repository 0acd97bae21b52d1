// The base block of a monitor's EDID: its checks, and what the monitor report takes from it. Needs no Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace devservices {

constexpr size_t kEdidBlockSize = 128;

enum class EdidCheck { passed, too_short, checksum, header };

// The checksum is tested before the header, as the log lines tell them apart.
EdidCheck check_edid(std::string_view bytes);

struct MonitorInfo {
    std::string model_name;     // the last monitor-name descriptor
    std::string serial_number;  // the last serial-number descriptor
    std::string vendor_id;      // three letters
    int native_width = 0;       // of the first timing descriptor; 0 without one
    int native_height = 0;
    int week = 0;
    int year = 0;
    int width_mm = 0;
    int height_mm = 0;
};

// Decodes a block that passed the checks.
MonitorInfo decode_edid(std::string_view block);

// The nine elements of monitor `number` in the report, one after the other; `vendor_name` is given in full.
std::string report_elements(int number, const MonitorInfo& monitor, std::string_view vendor_name);

}  // namespace devservices
