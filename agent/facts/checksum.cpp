#include "agent/facts/checksum.h"

namespace vemo {

void crc32_make_table(crc32_table& table) {
    constexpr int kExponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
    std::uint32_t polynomial = 0;
    for (const int exponent : kExponents) polynomial |= 1u << (31 - exponent);
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? polynomial ^ (value >> 1) : value >> 1;
        table[byte] = value;
    }
}

crc32_running::crc32_running() { crc32_make_table(table_); }

std::uint32_t crc32_running::add(std::string_view bytes) {
    for (const char byte : bytes) {
        running_ = table_[(running_ ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (running_ >> 8);
    }
    return ~running_;
}

}  // namespace vemo
