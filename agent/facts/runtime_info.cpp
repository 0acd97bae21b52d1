#include "agent/facts/runtime_info.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <new>

#include "agent/facts/base64.h"
#include "agent/facts/checksum.h"
#include "agent/facts/model.h"
#include "agent/facts/tags.h"
#include "base/command_line.h"
#include "base/process.h"
#include "base/text.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"

namespace vemo {
namespace {

constexpr size_t kEdidSize = 128;

fact tag(const char* name) { return read_machinefacts_tag(name).value_or(""); }

std::string host_name() {
    char name[255] = {};
    DWORD size = sizeof name - 1;
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size) || size == 0) return "VEMO";
    return name;
}

fact firmware_magic() {
    if (isOPX()) return "VEMO004";
    char signature[8] = {};
    if (read_disk_signature(signature, 1) || read_disk_signature(signature, 0)) return std::string(signature);
    xplogErrA("Could not read signature!");
    return std::nullopt;
}

void collect_firmware(runtime_info& info) {
    info.productid = compose_product_id();
    info.os_flavour = get_os_flavour();
    cfg::Session store;
    info.productversion = store.get(std::string("product.version")).value_or("");
    info.productname = store.get(std::string("product.productname")).value_or("");
    info.firmware_magic = firmware_magic();
}

void collect_hardware(runtime_info& info) {
    info.flashsize = tag("Flash");
    info.memorysize = tag("TotalPhysicalMemory");
    info.cpu_type = tag("CPUVersion");
    std::string speed = *tag("CPUSpeed");
    info.cpu_speed = speed.substr(0, speed.find(" MHz"));
    info.gfx_chipset[0] = tag("VideoChipSet");
    if (!info.gfx_chipset[0]->empty()) info.gfx_memory[0] = tag("VideoAdapterRAM0");
    info.gfx_chipset[1] = "";
}

void collect_bios(runtime_info& info) {
    info.bios_vendor = tag("BiosVendor");
    info.bios_version = tag("BiosVersion");
    info.bios_date = tag("BiosDate");
    info.bios_serial = tag("SerialNumber");
    if (info.bios_serial->size() > 100) info.bios_serial = "";
}

// A size in the monitor file is kept within what the server's form can show.
std::string capped(std::string value, long limit) {
    return std::strtol(value.c_str(), nullptr, 10) > limit ? std::to_string(limit) : value;
}

void read_monitor_info(runtime_info& info) {
    run_process(command_line(path_of(L"edidread_exe", L"C:\\VEMO\\config\\bin\\edidread.exe"), {}));
    const std::wstring monitors = path_of(L"monitor_ini", L"E:\\data\\monitor.ini");
    if (!read_file(monitors)) {
        for (monitor_facts& monitor : info.monitors) {
            for (fact* field : {&monitor.vendor, &monitor.model, &monitor.height, &monitor.width, &monitor.native_hres,
                                &monitor.native_vres, &monitor.serialnumber, &monitor.week, &monitor.year}) {
                *field = "";
            }
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        monitor_facts& monitor = info.monitors[static_cast<size_t>(i)];
        const auto value = [&](const char* stem) {
            return read_tag_from_file(stem + std::to_string(i), monitors).value_or("");
        };
        monitor.vendor = value("vendorname");
        monitor.model = value("modelname");
        monitor.height = capped(value("height"), 1233);
        monitor.width = capped(value("width"), 2192);
        monitor.native_hres = value("nativeresx");
        monitor.native_vres = value("nativeresy");
        monitor.serialnumber = value("serialnumber");
        monitor.week = value("manufacweek");
        monitor.year = value("manufacdate");
    }
    const std::wstring folder = path_of(L"e_data_path", L"E:\\data");
    for (int i = 0; i < 2; ++i) {
        const std::optional<std::string> edid = read_file(join_path(folder, L"edid" + std::to_wstring(i) + L".bin"));
        if (edid && edid->size() >= kEdidSize) {
            info.monitors[static_cast<size_t>(i)].edid = base64_encode(std::string_view(*edid).substr(0, kEdidSize));
        }
    }
}

void collect_vnc(runtime_info& info) {
    cfg::Session store;
    const cfg::Reading<std::string> location = store.get(std::string("network.vncserver.cert_location"));
    std::wstring file;
    if (!location) {
        file = path_of(L"tc_ca_crt", L"E:/data/tc_ca.crt");
    } else {
        const std::wstring name = from_utf8(*location);
        file = isOsWindows7OrAbove() ? path_of(L"e_data_path") + L"/" + name : L"E:/data/" + name;
    }
    const std::optional<std::string> certificate = read_file(file);
    if (certificate && !certificate->empty()) info.vnc_certificate = base64_encode(*certificate);
}

void collect_uptime(runtime_info& info) {
    info.hotfixes = tag("Hotfixes");
    info.hotfix_count = tag("HotfixCount");
    info.partialupdates = tag("Partialupdates");
    info.partialupdate_count = tag("PartialUpdateCount");
    const std::wstring uptime = path_of(L"uptime_ini", L"E:\\data\\uptime.ini");
    info.lastboot = read_tag_from_file("lastboot", uptime).value_or("");
    info.uptime = std::to_string(GetTickCount());
    info.total_usage = read_tag_from_file("total_usage", uptime).value_or("0");
}

fact custom_firmwarename() {
    if (!isOsWindows7OrAbove()) return "";
    const std::wstring file = path_of(L"firmwarename_ini");
    if (!is_file(file)) return "";
    // The boot service writes the name in UTF-8 without a byte-order mark.
    return read_tag_from_file("FirmwareName", file, Unmarked::utf8).value_or("");
}

// The inventory's values go into the tree in its wire form.
void add_value(vlist_list& tree, const std::string& path, const fact& value) {
    if (value) vlist_set_text(tree, path, vlist_escape(*value));
}

void add_hotfixes(vlist_list& tree, const std::string& root, const runtime_info& info) {
    if (!info.hotfixes) return;
    vlist_add_path(tree, root + ".hotfix");
    const int count = std::atoi(info.hotfix_count.value_or("").c_str());
    for (int i = 0; i < count; ++i) {
        const std::string name = "hotfix" + std::to_string(i);
        add_value(tree, root + ".hotfix." + name, read_machinefacts_tag(name).value_or(""));
    }
}

void add_partial_updates(vlist_list& tree, const std::string& root, const runtime_info& info) {
    const int count = std::atoi(info.partialupdate_count.value_or("").c_str());
    if (!info.partialupdates || count <= 0) return;
    vlist_add_path(tree, root + ".partialupdate");
    constexpr std::pair<const char*, const char*> kFields[] = {
        {"name", "<Name>"}, {"description", "<Description>"}, {"version", "<Version>"}, {"time stamp", "<Time Stamp>"}};
    for (int i = 0; i < count; ++i) {
        const std::string name = "partialupdate" + std::to_string(i);
        const std::string text = read_machinefacts_tag(name).value_or("");
        vlist_node& update = vlist_add_path(tree, root + ".partialupdate." + name);
        // "time stamp" is no class path, so the nodes are added by name.
        for (const auto& [field, marker] : kFields)
            update.children.add(field).value = vlist_escape(extract_field(marker, text));
    }
}

void add_monitors(vlist_list& tree, const std::string& root, const runtime_info& info) {
    vlist_add_path(tree, root + ".monitor");
    for (size_t i = 0; i < info.monitors.size(); ++i) {
        const monitor_facts& monitor = info.monitors[i];
        if (!monitor.edid) continue;
        const std::string path = root + ".monitor.monitor" + std::to_string(i) + ".";
        add_value(tree, path + "edid", monitor.edid);
        add_value(tree, path + "vendor", monitor.vendor);
        add_value(tree, path + "model", monitor.model);
        add_value(tree, path + "serialnumber", monitor.serialnumber);
        add_value(tree, path + "week_of_manufacture", monitor.week);
        add_value(tree, path + "year_of_manufacture", monitor.year);
        // The server's form has them this way round.
        if (monitor.height && monitor.width) {
            add_value(tree, path + "hsize", monitor.height);
            add_value(tree, path + "vsize", monitor.width);
        }
        if (monitor.native_hres && monitor.native_vres) {
            add_value(tree, path + "native_hres", monitor.native_hres);
            add_value(tree, path + "native_vres", monitor.native_vres);
        }
    }
}

}  // namespace

RuntimeInfo collect_runtime_info(unsigned mask) {
    RuntimeInfo info(new (std::nothrow) runtime_info());
    if (!info) return nullptr;
    try {
        if (mask & RUNTIME_NETWORK) {
            info->address = "";
            info->hwaddr = get_management_mac();
            info->hostname = host_name();
        }
        if (mask & RUNTIME_FIRMWARE) collect_firmware(*info);
        info->os_version = tag("OSVersion");
        if (mask & RUNTIME_HARDWARE) collect_hardware(*info);
        if (mask & RUNTIME_BIOS) collect_bios(*info);
        if (mask & RUNTIME_PRODUCT) {
            info->devicetype = tag("ProductName");
            if (info->devicetype == "Unknow") info->devicetype = "Samsung 930XT";
        }
        if (mask & RUNTIME_MONITORS) read_monitor_info(*info);
        if (mask & RUNTIME_VNC) collect_vnc(*info);
        if (mask & RUNTIME_UPTIME) collect_uptime(*info);
        info->custom_firmwarename = custom_firmwarename();
        info->checksum = inventory_checksum(*info);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return info;
}

std::string inventory_checksum(const runtime_info& info) {
    crc32_running crc;
    std::uint32_t value = crc.add({});
    const auto feed = [&](const fact& field) {
        if (field) value = crc.add(*field);
    };
    for (const fact* field :
         {&info.flashsize, &info.memorysize, &info.cpu_type, &info.cpu_speed, &info.productid, &info.gfx_chipset[0],
          &info.gfx_memory[0], &info.gfx_chipset[1], &info.gfx_memory[1], &info.bios_vendor, &info.bios_version,
          &info.bios_date, &info.devicetype, &info.bios_serial, &info.os_version, &info.vnc_certificate}) {
        feed(*field);
    }
    for (const monitor_facts& monitor : info.monitors) {
        for (const fact* field :
             {&monitor.vendor, &monitor.model, &monitor.serialnumber, &monitor.height, &monitor.width,
              &monitor.native_hres, &monitor.native_vres, &monitor.week, &monitor.year, &monitor.edid}) {
            feed(*field);
        }
    }
    for (const fact* field : {&info.hotfixes, &info.hotfix_count, &info.partialupdates, &info.partialupdate_count,
                              &info.custom_firmwarename}) {
        feed(*field);
    }
    return std::to_string(value) + "0";
}

int build_inventory_tree(vlist_list& tree, const runtime_info* info) {
    if (!info) return -1;
    if (!vlist_find(tree, "commandparam")) vlist_add_path(tree, "commandparam");
    const std::string root = "commandparam.machinefacts";
    vlist_add_path(tree, root);
    for (const auto& [name, value] : {std::pair{"cpu_speed", &info->cpu_speed},
                                      {"cpu_type", &info->cpu_type},
                                      {"flashsize", &info->flashsize},
                                      {"memorysize", &info->memorysize}}) {
        add_value(tree, root + "." + name, *value);
    }
    for (size_t i = 0; i < 2; ++i) {
        if (!info->gfx_chipset[i]) continue;
        const std::string device = root + ".graphicsdevice" + std::to_string(i);
        vlist_add_path(tree, device);
        add_value(tree, device + ".chipset", info->gfx_chipset[i]);
        add_value(tree, device + ".memorysize", info->gfx_memory[i]);
    }
    for (const auto& [name, value] : {std::pair{"bios_vendor", &info->bios_vendor},
                                      {"bios_version", &info->bios_version},
                                      {"bios_date", &info->bios_date},
                                      {"devicetype", &info->devicetype},
                                      {"serialnumber", &info->bios_serial},
                                      {"ostype", &info->os_version},
                                      {"lastboottime", &info->lastboot},
                                      {"total_uptime", &info->uptime},
                                      {"total_usage", &info->total_usage}}) {
        add_value(tree, root + "." + name, *value);
    }
    add_hotfixes(tree, root, *info);
    add_partial_updates(tree, root, *info);
    add_monitors(tree, root, *info);
    add_value(tree, root + ".vnc_certificate", info->vnc_certificate);
    add_value(tree, root + ".custom_firmwarename", info->custom_firmwarename);
    add_value(tree, root + ".machinefacts_checksum", info->checksum.value_or(inventory_checksum(*info)));
    return 0;
}

}  // namespace vemo
