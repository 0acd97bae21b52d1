"""The agent with the real transfer tool, machine facts, monitor reader and adapter picker in place of doubles."""
import base64
import os
import re
import zlib

import pytest

from harness.management_server import RECEIVE, discover, parse, tree, wait_for_agent
from harness.servers import HttpServer

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])

CONFIRMED = tree({"connectionstate.response": "OK", "connectionstate.firmwareinfo": "registered"})
USER, PASSWORD = "fleet", "pa:ss wörd"
CONTENT = bytes(range(256)) * 300 + os.urandom(1234)
NETWORK = r"HKLM\SOFTWARE\VEMO\AGENT\NETWORK"
MAC = "02005E10000A"
MONITORS = r"HKLM\SYSTEM\CurrentControlSet\services\monitor\Enum"


@pytest.fixture
def agent(device):
    device.store.set({"userinterface.rmagent.enable_usermessage": "false"})
    return wait_for_agent(device)


def login():
    return base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()


def registry(device):
    path = device.path("ftreg_inf")
    return path.read_text() if path.exists() else ""


def files_reply(*files):
    entries = "".join(f"<file{number}>{tree({'parameters.' + name: value for name, value in file.items()})}"
                      f"</file{number}>" for number, file in enumerate(files))
    return f"<commandreply><vlist></vlist><files>{entries}</files>{tree({'response': 'OK'})}</commandreply>"


def test_files_move_byte_equal_and_a_failed_download_keeps_the_old_file(agent, server, tmp_path):
    root = tmp_path / "files"
    root.mkdir()
    (root / "a b.bin").write_bytes(CONTENT)
    target = r"C:\data\in\a.bin"
    with HttpServer(root, credentials=(USER, PASSWORD)) as files, HttpServer(root, port=8081, cut_after=1000) as cut:
        reply = server.command("get_file_from_url", url=files.url("a b.bin"), tcpath=target, userpassword=login())
        assert reply.response == "OK"
        assert agent.path(target).read_bytes() == CONTENT

        agent.write(r"C:\data\out.bin", CONTENT[::-1])
        reply = server.command("write_file_to_url", url=files.url("up/loaded.bin"), tcfile=r"C:\data\out.bin",
                               userpassword=login())
        assert reply.response == "OK"
        assert (root / "up" / "loaded.bin").read_bytes() == CONTENT[::-1]

        for url in (files.url("missing.bin"), cut.url("a b.bin")):
            reply = server.command("get_file_from_url", url=url, tcpath=target, userpassword=login(),
                                   checksum_md5="0" * 32)
            assert reply.response.startswith("ERROR: Download command failed with error code "), url
            assert agent.path(target).read_bytes() == CONTENT, url
        assert PASSWORD not in agent.log

        # The synchronisation downloads into a folder and registers what arrived.
        agent.path(r"C:\data\sync").mkdir(parents=True, exist_ok=True)
        listed = {"url": files.url("a b.bin"), "tcpath": r"C:\data\sync", "fileid": "7", "fileclass": "NONE",
                  "userpassword": login()}
        server.script = lambda action, received: [CONFIRMED, files_reply(listed)]
        assert server.command("get_settings_from_db").response == "OK"
        assert agent.path(r"C:\data\sync\a b.bin").read_bytes() == CONTENT
        assert r"C:\data\sync\a b.bin" in registry(agent) and "NONE" in registry(agent)

        # The tool knows only its own classes: a file of another fails the synchronisation, which removes nothing.
        other = dict(listed, fileid="8", fileclass="FONT", tcpath=r"C:\data\font.bin")
        server.script = lambda action, received: [CONFIRMED, files_reply(other)]
        assert server.command("get_settings_from_db").response == "ERROR: Download command failed with error code 1"
        assert agent.path(r"C:\data\sync\a b.bin").exists() and r"C:\data\sync\a b.bin" in registry(agent)
        assert not agent.path(r"C:\data\font.bin").exists()


def edid(maker, name, serial, week, year):
    """A base block of a 1920 x 1080 monitor of 531 x 299 mm, with a right checksum."""
    block = bytearray(128)
    block[0:8] = b"\x00\xff\xff\xff\xff\xff\xff\x00"
    block[8:10], block[16], block[17] = maker, week, year - 1990
    block[54:72] = bytes.fromhex("023a801871382d40582c4500132b2100001e")
    block[72:77], block[77:90] = b"\x00\x00\x00\xff\x00", serial.ljust(13, b" ")
    block[90:95], block[95:108] = b"\x00\x00\x00\xfc\x00", name.ljust(13, b" ")
    block[127] = -sum(block) % 256
    return bytes(block)


def facts(device):
    text = device.path("machinefacts_ini").read_bytes().decode("cp1252")
    return dict(re.findall(r"<(\w+)>(.*)</\1>", text))


def test_inventory_carries_the_machine_facts_and_the_monitor(agent, server):
    history = ["<UpdEntry>", "\t<Name>Fonts & more</Name>", "\t<InstalledOn>2026-01-02 03:04</InstalledOn>",
               "</UpdEntry>"]
    agent.write("updhistory_log", "\r\n".join(history).encode("utf-16"))
    assert agent.run("MachineFacts").returncode == 0
    block = edid(b"\x10\xac", b"DELL P2419H\n", b"CFV9N99T0L0U\n", 12, 2019)
    instance = r"DISPLAY\DEL0\5&0"
    agent.registry.set(MONITORS, "0", instance)
    agent.registry.set(rf"HKLM\SYSTEM\CurrentControlSet\Enum\{instance}\Device Parameters", "EDID", block)

    server.script = lambda action, received: [CONFIRMED, RECEIVE]
    assert server.command("write_system_information").response == "OK"
    inventory = parse(server.received[1])[0].child("machinefacts")
    written = facts(agent)
    assert {name: inventory.value(name) for name in ("cpu_type", "cpu_speed", "memorysize", "flashsize", "bios_vendor",
                                                     "bios_version", "bios_date", "serialnumber", "ostype")} == {
        "cpu_type": written["CPUVersion"], "cpu_speed": written["CPUSpeed"].removesuffix(" MHz"),
        "memorysize": written["TotalPhysicalMemory"], "flashsize": written["Flash"],
        "bios_vendor": written["BiosVendor"], "bios_version": written["BiosVersion"],
        "bios_date": written["BiosDate"], "serialnumber": written["SerialNumber"], "ostype": written["OSVersion"]}
    assert re.fullmatch(r"KB\d+", inventory.value("hotfix.hotfix0")) and inventory.value("hotfix.hotfix0") == \
        written["hotfix0"]
    assert inventory.value("partialupdate.partialupdate0.name") == "Fonts & more"
    assert inventory.value("partialupdate.partialupdate0.time stamp") == "2026-01-02 03:04"

    monitor = inventory.find("monitor.monitor0")
    assert {name: monitor.value(name) for name in ("vendor", "model", "serialnumber", "week_of_manufacture",
                                                   "year_of_manufacture", "hsize", "vsize", "native_hres",
                                                   "native_vres", "edid")} == {
        "vendor": "Dell Inc.", "model": "DELL P2419H", "serialnumber": "CFV9N99T0L0U", "week_of_manufacture": "12",
        "year_of_manufacture": "2019", "hsize": "299", "vsize": "531", "native_hres": "1920", "native_vres": "1080",
        "edid": base64.b64encode(block).decode()}
    assert inventory.find("monitor.monitor1") is None


def test_the_management_address_comes_from_the_adapter_and_follows_the_registration(agent, server):
    answer = discover(agent, b"<VEMO_SCAN>")
    assert parse(answer)[0].child("agentinfo").entries["hwaddr"] == MAC
    assert agent.registry.get(NETWORK, "krt_agent_mac") == MAC

    pem = server.authority.pem()
    certificate = tree({"commandreply.response": "OK", "commandreply.vlist.certificate": pem.decode(),
                        "commandreply.vlist.crc": str(zlib.crc32(pem))})
    server.script = lambda action, received: [CONFIRMED, RECEIVE, certificate]
    assert server.command("register_to_dir", serverport="0x7531").response == "OK"
    assert agent.registry.get(NETWORK, "localdevice") == MAC
    server.script = lambda action, received: [CONFIRMED]
    assert server.command("release_thinclient").response == "OK"
    assert agent.registry.get(NETWORK, "localdevice") == ""


CARD = r"ROOT\VEMO_TESTCARD"


def driver():
    """A driver that needs no files, for a card of the system class."""
    models = f"%Card%=Install, {CARD}\r\n"
    return ('[Version]\r\nSignature="$Windows NT$"\r\nClass=System\r\nClassGUID={4D36E97D-E325-11CE-BFC1-08002BE10318}'
            "\r\nProvider=%Maker%\r\nDriverVer=01/01/2026,1.0\r\n\r\n[Manufacturer]\r\n%Maker%=Models,NTamd64\r\n\r\n"
            f"[Models]\r\n{models}\r\n[Models.NTamd64]\r\n{models}\r\n[Install]\r\n\r\n[Install.Services]\r\n"
            'AddService=,2\r\n\r\n[Strings]\r\nMaker="VEMO"\r\nCard="Test card"\r\n')


@pytest.mark.parametrize("hardware_id, found, speed_class", [(CARD, "TRUE", "2"), (r"ROOT\VEMO_NOCARD", "FALSE", "1")])
def test_a_presence_tag_of_the_device_tool_reaches_the_product_id(device, hardware_id, found, speed_class):
    for view in (32, 64):
        device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "other", view)
    device.write(r"C:\drivers\card.inf", driver())
    assert device.run("devctl", "0", r"C:\drivers\card.inf", CARD).returncode == 0
    device.write("machinefacts_ini", "<System>\r\n<ProductName>Zentrav</ProductName>\r\n</System>\r\n")
    assert device.run("devctl", "7", hardware_id, "ASM1042A", "s").returncode == (found == "TRUE")
    assert facts(device)["ASM1042A"] == found

    answer = discover(wait_for_agent(device), b"<VEMO_SCAN>")
    assert parse(answer)[0].child("agentinfo").entries["productid"].endswith("-W10 4" + speed_class)
