#include "devservices/edidread/edid.h"

#include <algorithm>
#include <numeric>

#include "base/text.h"

namespace devservices {
namespace {

constexpr unsigned char kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kDescriptors[] = {54, 72, 90, 108};
constexpr size_t kDescriptorText = 5, kDescriptorTextLength = 13;
constexpr unsigned char kMonitorName = 0xFC, kSerialNumber = 0xFF;
constexpr int kLastWeek = 54;  // above it the byte means "model year" or is not defined
constexpr int kFirstYear = 1990;

unsigned byte_at(std::string_view block, size_t offset) { return static_cast<unsigned char>(block[offset]); }

// A descriptor whose pixel clock, its first two bytes, is zero carries text or data instead of a timing.
bool is_display_descriptor(std::string_view block, size_t offset) {
    return byte_at(block, offset) == 0 && byte_at(block, offset + 1) == 0;
}

std::string descriptor_text(std::string_view block, size_t offset) {
    const std::string_view text = block.substr(offset + kDescriptorText, kDescriptorTextLength);
    return std::string(text.substr(0, std::min(text.find('\n'), text.find('\0'))));
}

std::string vendor_letters(unsigned high, unsigned low) {
    const unsigned id = high << 8 | low;
    std::string letters;
    for (const int shift : {10, 5, 0}) letters += static_cast<char>(((id >> shift) & 0x1F) + 64);
    return letters;
}

}  // namespace

EdidCheck check_edid(std::string_view bytes) {
    if (bytes.size() < kEdidBlockSize) return EdidCheck::too_short;
    const std::string_view block = bytes.substr(0, kEdidBlockSize);
    const unsigned sum = std::accumulate(block.begin(), block.end(), 0u, [](unsigned total, char byte) {
        return total + static_cast<unsigned char>(byte);
    });
    if (sum % 256 != 0) return EdidCheck::checksum;
    if (!std::equal(std::begin(kHeader), std::end(kHeader), block.begin(),
                    [](unsigned char expected, char byte) { return expected == static_cast<unsigned char>(byte); }))
        return EdidCheck::header;
    return EdidCheck::passed;
}

MonitorInfo decode_edid(std::string_view block) {
    MonitorInfo monitor;
    monitor.vendor_id = vendor_letters(byte_at(block, 8), byte_at(block, 9));
    monitor.week = static_cast<int>(byte_at(block, 16));
    monitor.year = static_cast<int>(byte_at(block, 17)) + kFirstYear;
    bool timing_found = false;
    for (const size_t offset : kDescriptors) {
        if (is_display_descriptor(block, offset)) {
            const unsigned tag = byte_at(block, offset + 3);
            if (tag == kMonitorName) monitor.model_name = descriptor_text(block, offset);
            if (tag == kSerialNumber) monitor.serial_number = descriptor_text(block, offset);
        } else if (!timing_found) {
            timing_found = true;
            monitor.native_width =
                static_cast<int>(byte_at(block, offset + 2) + 256 * (byte_at(block, offset + 4) >> 4));
            monitor.native_height =
                static_cast<int>(byte_at(block, offset + 5) + 256 * (byte_at(block, offset + 7) >> 4));
        }
    }
    monitor.width_mm = static_cast<int>(byte_at(block, 66) + 256 * (byte_at(block, 68) >> 4));
    monitor.height_mm = static_cast<int>(byte_at(block, 67) + 256 * (byte_at(block, 68) & 0x0F));
    return monitor;
}

std::string report_elements(int number, const MonitorInfo& monitor, std::string_view vendor_name) {
    const auto element = [number](const char* name, std::string_view value) {
        return vemo::format("<%s%i>%.*s</%s%i>", name, number, static_cast<int>(value.size()), value.data(), name,
                            number);
    };
    const std::string week = monitor.week <= kLastWeek ? std::to_string(monitor.week) : "";
    return element("modelname", monitor.model_name) + element("serialnumber", monitor.serial_number) +
           element("vendorname", vendor_name) + element("nativeresx", std::to_string(monitor.native_width)) +
           element("nativeresy", std::to_string(monitor.native_height)) + element("manufacweek", week) +
           element("manufacdate", std::to_string(monitor.year)) + element("width", std::to_string(monitor.width_mm)) +
           element("height", std::to_string(monitor.height_mm));
}

}  // namespace devservices
