#include "devservices/bootprepd/firmware_name.h"

#include <string_view>

namespace bootprep {
namespace {

constexpr std::string_view kOpen = "<FirmwareName>", kClose = "</FirmwareName>\n";

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string firmware_name_line(std::string name) {
    const std::size_t room = kNameLineLimit - kOpen.size() - kClose.size();
    if (name.size() > room) {
        // Drop the continuation bytes at the cut and the lead byte that they belong to.
        std::size_t end = room;
        while (end > 0 && continues_a_character(name[end])) --end;
        name.resize(end);
    }
    return std::string(kOpen) + name + std::string(kClose);
}

}  // namespace bootprep
