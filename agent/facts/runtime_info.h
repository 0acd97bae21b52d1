// The device's facts as the management server sees them: a short identity and the full inventory, collected by a
// mask of groups. Every field is read afresh for each collection.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cfgstore/vlist/node.h"

namespace vemo {

enum : unsigned {
    RUNTIME_NETWORK = 0x01,
    RUNTIME_FIRMWARE = 0x02,
    RUNTIME_HARDWARE = 0x04,
    RUNTIME_PRODUCT = 0x08,
    RUNTIME_MONITORS = 0x10,
    RUNTIME_BIOS = 0x20,
    RUNTIME_UPTIME = 0x40,
    RUNTIME_VNC = 0x80,
    RUNTIME_ALL = 0xFF,
};

// Plain text (UTF-8), not yet escaped for a tree. Unset means: not asked for, or nothing to tell.
using fact = std::optional<std::string>;

struct monitor_facts {
    fact vendor, model, height, width, native_hres, native_vres, serialnumber, week, year;
    fact edid;  // base64 of the 128 bytes; unset when the file is missing or short
};

struct runtime_info {
    // RUNTIME_NETWORK
    fact address, hwaddr, hostname;
    // RUNTIME_FIRMWARE
    fact productid, os_flavour, productversion, productname, firmware_magic;
    // RUNTIME_HARDWARE
    fact flashsize, memorysize, cpu_type, cpu_speed;
    std::array<fact, 2> gfx_chipset, gfx_memory;
    // RUNTIME_PRODUCT
    fact devicetype;
    // RUNTIME_MONITORS
    std::array<monitor_facts, 2> monitors;
    // RUNTIME_BIOS
    fact bios_vendor, bios_version, bios_date, bios_serial;
    // RUNTIME_UPTIME
    fact hotfixes, hotfix_count, partialupdates, partialupdate_count, lastboot, uptime, total_usage;
    // RUNTIME_VNC
    fact vnc_certificate;
    // Always.
    fact os_version, custom_firmwarename, checksum;
};

using RuntimeInfo = std::unique_ptr<runtime_info>;

// Null only when memory ran out.
[[nodiscard]] RuntimeInfo collect_runtime_info(unsigned mask);
inline void free_runtime_info(RuntimeInfo& info) { info.reset(); }

// Adds "commandparam" (unless the tree has it) and "machinefacts" inside it. 0, or -1 without a record.
int build_inventory_tree(vlist_list& tree, const runtime_info* info);

// The CRC-32 of the inventory in decimal, followed by "0".
[[nodiscard]] std::string inventory_checksum(const runtime_info& info);

}  // namespace vemo
