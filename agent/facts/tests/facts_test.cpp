#include <gtest/gtest.h>

#include "agent/facts/base64.h"
#include "agent/facts/checksum.h"
#include "agent/facts/model.h"
#include "agent/facts/runtime_info.h"
#include "agent/facts/tags.h"
#include "base/files.h"
#include "base/registry.h"
#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/text.h"
#include "hostutil/convenience.h"

using namespace vemo;

namespace {

class TextSource : public cfgstore::ByteSource {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    int next_byte() override { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1; }

private:
    std::string text_;
    size_t at_ = 0;
};

// The tree as the server would read it back from the wire.
vlist_list over_the_wire(const vlist_list& tree) {
    TextSource source(vlist_to_text(tree));
    vlist_list parsed;
    EXPECT_EQ(vlist_parse(source, 0, parsed), 0);
    return parsed;
}

std::string value_at(const vlist_list& tree, std::string_view path) {
    const vlist_node* node = vlist_find(tree, path);
    return node && node->value ? vlist_unescape(*node->value) : "<unset>";
}

// The model tests read the file on E: whichever drive the device keeps its data on.
void write_facts(const std::string& tags) {
    ASSERT_TRUE(replace_file(machinefacts_path(), tags));
    ASSERT_TRUE(replace_file(path_of(L"machinefacts_ini"), tags));
}

TEST(InventoryChecksum, IsTheIsoHdlcCrcFollowedByZero) {
    crc32_table built{}, reference{};
    crc32_make_table(built);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        reference[byte] = value;
    }
    EXPECT_EQ(built, reference);

    runtime_info info;
    EXPECT_EQ(inventory_checksum(info), "00");
    info.flashsize = "123456789";
    EXPECT_EQ(inventory_checksum(info), "34217802620");
    // The same bytes in another field, or split over two, give the same checksum: it runs over the fields in turn.
    runtime_info split;
    split.cpu_type = "1234";
    split.bios_date = "56789";
    EXPECT_EQ(inventory_checksum(split), "34217802620");
}

TEST(Tags, FindTheFirstTaggedTextAndMarkedFields) {
    EXPECT_EQ(extract_tagged_text("<a>", "</a>", "x<a>one</a><a>two</a>"), "one");
    EXPECT_EQ(extract_tagged_text("<a>", "</a>", "<a>open"), std::nullopt);
    EXPECT_EQ(extract_tagged_text("<a>", "</a>", ""), std::nullopt);
    EXPECT_EQ(extract_field("<Version>", "<Name>Fix<Version>1.2<Time Stamp>x"), "1.2");
    EXPECT_EQ(extract_field("<Version>", "<Name>Fix"), "");
}

TEST(Base64, EncodesWithoutLineBreaksAndRefusesWhatIsNoBase64) {
    const std::string text(100, 'x');
    std::string encoded;
    ASSERT_EQ(base64_encode_text(text.c_str(), encoded), 0);
    EXPECT_EQ(encoded.size(), 136u);
    EXPECT_EQ(base64_decode(encoded), text);
    const std::string binary("\0\x01\xff\0", 4);
    EXPECT_EQ(base64_decode(*base64_encode(binary)), binary);
    EXPECT_EQ(base64_encode_text(nullptr, encoded), -1);
    for (const char* bad : {"abc", "ab$=", "a===", "====x"}) EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

TEST(InventoryTree, EscapesValuesAndFollowsTheServersForm) {
    write_facts(
        "<HotfixCount>3</HotfixCount><hotfix0>KB1</hotfix0><hotfix2>KB<3></hotfix2>"
        "<partialupdate0><Name>Fix<Version>2</partialupdate0>");
    runtime_info info;
    info.cpu_type = "Atom</cpu_type><evil>value=<1></evil><cpu_type>";
    info.bios_vendor = "line\nend & more";
    info.gfx_chipset[1] = "";
    info.hotfixes = "yes";
    info.hotfix_count = "3";
    info.partialupdates = "yes";
    info.partialupdate_count = "1";
    info.monitors[0] = {.vendor = "ACME", .height = "30", .width = "50", .native_hres = "1920", .edid = "AAAA"};
    info.monitors[1] = {.vendor = "no edid"};
    vlist_list tree;
    ASSERT_EQ(build_inventory_tree(tree, &info), 0);
    const vlist_list parsed = over_the_wire(tree);

    const std::string root = "commandparam.machinefacts.";
    EXPECT_EQ(value_at(parsed, root + "cpu_type"), *info.cpu_type);
    EXPECT_EQ(vlist_find(parsed, root + "evil"), nullptr);
    EXPECT_EQ(value_at(parsed, root + "bios_vendor"), *info.bios_vendor);
    EXPECT_EQ(vlist_find(parsed, root + "graphicsdevice0"), nullptr);
    EXPECT_EQ(value_at(parsed, root + "graphicsdevice1.chipset"), "");
    EXPECT_EQ(value_at(parsed, root + "hotfix.hotfix1"), "");
    EXPECT_EQ(value_at(parsed, root + "hotfix.hotfix2"), "KB<3>");
    EXPECT_EQ(vlist_find(parsed, root + "hotfix.hotfix3"), nullptr);
    EXPECT_EQ(value_at(parsed, root + "partialupdate.partialupdate0.name"), "Fix");
    EXPECT_EQ(value_at(parsed, root + "partialupdate.partialupdate0.version"), "2");
    // Height travels as hsize; without both native resolutions neither goes.
    EXPECT_EQ(value_at(parsed, root + "monitor.monitor0.hsize"), "30");
    EXPECT_EQ(value_at(parsed, root + "monitor.monitor0.vsize"), "50");
    EXPECT_EQ(vlist_find(parsed, root + "monitor.monitor0.native_hres"), nullptr);
    EXPECT_EQ(vlist_find(parsed, root + "monitor.monitor1"), nullptr);
    EXPECT_EQ(value_at(parsed, root + "machinefacts_checksum"), inventory_checksum(info));
    EXPECT_EQ(vlist_find(parsed, root + "vnc_certificate"), nullptr);
    EXPECT_EQ(build_inventory_tree(tree, nullptr), -1);
}

TEST(Collection, ReadsTheSystemInformationWithItsQuirks) {
    write_facts("<ProductName>Unknow</ProductName><SerialNumber>" + std::string(101, 's') +
                "</SerialNumber><CPUSpeed>1000 MHz</CPUSpeed><OSVersion>10.0</OSVersion>"
                "<VideoChipSet>GMA</VideoChipSet><VideoAdapterRAM0>64</VideoAdapterRAM0>");
    ASSERT_TRUE(replace_file(path_of(L"monitor_ini"),
                             "<height0>1500</height0><width0>3000</width0>"
                             "<vendorname0>ACME</vendorname0>"));
    ASSERT_TRUE(replace_file(path_of(L"e_data_path") + L"\\edid0.bin", std::string(128, '\x01')));
    remove_file(path_of(L"e_data_path") + L"\\edid1.bin");

    const RuntimeInfo info = collect_runtime_info(RUNTIME_HARDWARE | RUNTIME_PRODUCT | RUNTIME_BIOS | RUNTIME_MONITORS);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->devicetype, "Samsung 930XT");
    EXPECT_EQ(info->bios_serial, "");
    EXPECT_EQ(info->cpu_speed, "1000");
    EXPECT_EQ(info->os_version, "10.0");
    EXPECT_EQ(info->gfx_memory[0], "64");
    EXPECT_EQ(info->gfx_memory[1], std::nullopt);
    EXPECT_EQ(info->monitors[0].height, "1233");
    EXPECT_EQ(info->monitors[0].width, "2192");
    EXPECT_EQ(info->monitors[0].vendor, "ACME");
    EXPECT_EQ(info->monitors[0].edid, base64_encode(std::string(128, '\x01')));
    EXPECT_EQ(info->monitors[1].vendor, "");
    EXPECT_EQ(info->monitors[1].edid, std::nullopt);
    EXPECT_EQ(info->hwaddr, std::nullopt);  // a group that was not asked for
    EXPECT_EQ(info->checksum, inventory_checksum(*info));

    write_facts("<ProductName>Unknown</ProductName>");
    EXPECT_EQ(collect_runtime_info(RUNTIME_PRODUCT)->devicetype, "Unknown");
}

TEST(Collection, EveryGroupReadsItsOwnSource) {
    write_facts("<HotfixCount>1</HotfixCount><Hotfixes>KB1</Hotfixes>");
    ASSERT_TRUE(replace_file(path_of(L"uptime_ini"),
                             "<lastboot>2026:01:02-03:04:05</lastboot>"
                             "<total_usage>99</total_usage>"));
    ASSERT_TRUE(replace_file(path_of(L"tc_ca_crt"), "PEM\n"));
    ASSERT_TRUE(replace_file(path_of(L"firmwarename_ini"), "<FirmwareName>Site M\xC3\xBCller</FirmwareName>"));
    ASSERT_EQ(write_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VEMO\\AGENT\\NETWORK", L"localdevice", L""), ERROR_SUCCESS);

    const RuntimeInfo info = collect_runtime_info(RUNTIME_ALL);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->address, "");
    EXPECT_EQ(info->hwaddr, "02005E10000A");
    EXPECT_EQ(info->hostname, "thinclient");
    EXPECT_EQ(info->productversion, "1.0.0");
    EXPECT_EQ(info->productname, "VEMO Pallido ES");
    EXPECT_EQ(info->lastboot, "2026:01:02-03:04:05");
    EXPECT_EQ(info->total_usage, "99");
    EXPECT_GT(std::stoul(*info->uptime), 0u);
    EXPECT_EQ(info->hotfix_count, "1");
    EXPECT_EQ(info->vnc_certificate, base64_encode("PEM\n"));
    EXPECT_EQ(info->custom_firmwarename, "Site M\xC3\xBCller");

    vlist_list tree;
    ASSERT_EQ(build_inventory_tree(tree, info.get()), 0);
    EXPECT_EQ(value_at(tree, "commandparam.machinefacts.custom_firmwarename"), "Site M\xC3\xBCller");
    EXPECT_EQ(value_at(tree, "commandparam.machinefacts.vnc_certificate"), *base64_encode("PEM\n"));
    EXPECT_EQ(value_at(tree, "commandparam.machinefacts.total_usage"), "99");
}

TEST(ProductId, FollowsTheModelAndItsParts) {
    const struct {
        std::string facts;
        std::string product_id;
    } cases[] = {
        {"<ProductName>Ormadin</ProductName><CPUSpeed>1000 MHz</CPUSpeed>", "QPL3-W10 31"},
        {"<ProductName>Ormadin</ProductName><CPUSpeed>800 MHz</CPUSpeed>", "QPL3-W10 30"},
        {"<ProductName>VEMO-Arvelo</ProductName><CPUSpeed>500 MHz</CPUSpeed>", "QPL2-W10 21"},
        {"<ProductName>Tolmera</ProductName><Matrox>TRUE</Matrox>", "QPL7-W10 20"},
        {"<ProductName>Tolmera</ProductName><Matrox>true</Matrox>", "QPL5-W10 20"},
        {"<ProductName>Ulvaro</ProductName><CPUVersion>Celeron J1800</CPUVersion>", "QPL5-W10 50"},
        {"<ProductName>Ulvaro</ProductName><CPUVersion>Celeron J1900</CPUVersion>", "QPL6-W10 51"},
        {"<ProductName>Zentrav</ProductName><ASM1042A>true</ASM1042A>", "QPL3-W10 42"},
        {"<ProductName>Zentrav</ProductName>", "QPL3-W10 41"},
        {"<ProductName>Quellan</ProductName><Touchscreen>TRUE</Touchscreen>", "QPL9-W10 Touch 31"},
        {"<ProductName>Sorvik</ProductName>", "QPL9-W10 40"},
        {"<ProductName>Mirovet</ProductName><eGalaxTouch>TRUE</eGalaxTouch>", "QPL10-W10 Touch 10"},
        {"<ProductName>945GSE</ProductName>", "QPLx-W10 20"},
        {"<ProductName>ormadin</ProductName>", "QPLx-W10 20"},
        {"", "QPLx-W10 20"},
    };
    const std::wstring agent = L"SOFTWARE\\VEMO\\AGENT";
    const std::optional<std::wstring> product = read_text(HKEY_LOCAL_MACHINE, agent, L"Product");
    ASSERT_EQ(product, L"OPX");  // the agent product knows its id from the system alone
    // The test device is a 64-bit Windows: a 32-bit process sees it under WOW64, a 64-bit one sees no 64-bit system.
    const std::string product_id = sizeof(void*) == 4 ? "OPX-W10 64bit" : "OPX-W10 32bit";
    EXPECT_EQ(compose_product_id(), product_id);
    const RuntimeInfo firmware = collect_runtime_info(RUNTIME_FIRMWARE);
    EXPECT_EQ(firmware->firmware_magic, "VEMO004");
    EXPECT_EQ(firmware->os_flavour, "W10");
    EXPECT_EQ(firmware->productid, product_id);
    char signature[8] = "x";
    EXPECT_FALSE(read_disk_signature(signature, 0));
    EXPECT_EQ(signature[0], 0);

    ASSERT_EQ(write_text(HKEY_LOCAL_MACHINE, agent, L"Product", L"QPL"), ERROR_SUCCESS);
    for (const auto& [facts, product_id] : cases) {
        write_facts(facts);
        EXPECT_EQ(compose_product_id(), product_id) << facts;
    }
    EXPECT_EQ(get_os_flavour(), "W10");
}

TEST(ManagementMac, IsTheChosenAdapterWithoutColons) {
    const std::wstring key = L"SOFTWARE\\VEMO\\AGENT\\NETWORK";
    ASSERT_EQ(write_text(HKEY_LOCAL_MACHINE, key, L"localdevice", L"00:11:22:33:44:55"), ERROR_SUCCESS);
    EXPECT_EQ(get_management_mac(), "001122334455");
    // Without a chosen one, the one that the picker finds: the device's wired adapter.
    ASSERT_EQ(write_text(HKEY_LOCAL_MACHINE, key, L"localdevice", L""), ERROR_SUCCESS);
    EXPECT_EQ(get_management_mac(), "02005E10000A");
}

}  // namespace
