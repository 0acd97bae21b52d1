// CRC-32 (the ISO-HDLC one) in the running form that the inventory checksum uses. Needs no Windows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vemo {

using crc32_table = std::array<std::uint32_t, 256>;

// Built from the generator polynomial's exponents.
void crc32_make_table(crc32_table& table);

// Runs over the bytes given since the last call without data, which starts it afresh; returns the CRC so far.
class crc32_running {
public:
    crc32_running();
    void restart() { running_ = 0xFFFFFFFFu; }
    std::uint32_t add(std::string_view bytes);

private:
    crc32_table table_{};
    std::uint32_t running_ = 0xFFFFFFFFu;
};

}  // namespace vemo
