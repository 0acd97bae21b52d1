"""MgmtNicPick and NicInventory against the device's real adapter."""
import re
import shutil
import subprocess
from ctypes import c_uint64

import pytest

pytestmark = pytest.mark.device(services=[])

NETWORK = r"HKLM\SOFTWARE\VEMO\AGENT\NETWORK"
PATH_TABLE = r"HKLM\SOFTWARE\VEMO\AGENT\PATHS"
CONNECTIONS = r"HKLM\SYSTEM\CurrentControlSet\Control\Network\{4D36E972-E325-11CE-BFC1-08002BE10318}"
MAC = "02005E10000A"
WORK = {"MgmtNicPick": "--updatemac", "NicInventory": "--updatedevicelist"}


def test_the_management_address_is_recorded_set_and_reset(device):
    chosen = {"krt_agent_mac": MAC, "krt_agent_if_type": "Ethernet"}
    for options, values in ((["--updatemac"], chosen),
                            (["--setlocaldevice", "--resetlocaldevice"], chosen | {"localdevice": MAC}),
                            (["--resetlocaldevice"], chosen | {"localdevice": ""})):
        assert device.run("MgmtNicPick", *options).returncode == 0
        assert device.registry.values(NETWORK) == values


def test_the_device_list_names_the_wired_adapter(device):
    def device_list():
        assert device.run("NicInventory", "--updatedevicelist").returncode == 0
        return device.path("network_devices_ini").read_bytes().decode()

    guid, = re.findall(r"\{[-0-9A-F]{36}\}", device_list())
    device.registry.set(rf"{CONNECTIONS}\{guid}\Connection", "PnPInstanceId", r"PCI\VEN_1&DEV_2")
    assert device_list().split("\r\n") == [
        "<network>", "<ethernet0>eth0</ethernet0>", r"<pnpid0>PCI\VEN_1&DEV_2</pnpid0>", f"<guid0>{guid}</guid0>",
        "<mac0>02:00:5E:10:00:0A</mac0>", "</network>", ""]


def test_help_and_unknown_options_change_nothing(device):
    for program, option in WORK.items():
        for arguments in ([], [option, "--help"]):
            result = device.run(program, *arguments)
            assert result.returncode == 0 and "Description: Gets" in result.stdout and option in result.stdout
        result = device.run(program, option, "--everything")
        assert (result.returncode, result.stderr.strip()) == (1, "Unknown option 'everything'.")
    assert not device.registry.exists(NETWORK) and not device.path("network_devices_ini").exists()


def test_what_cannot_be_written_is_logged_and_fails(device):
    # Windows creates no lasting key below a volatile one. Where the path table lies below it too, in the programs'
    # 32-bit view, it comes back as a volatile key, so that the tools still find their log.
    table = device.registry.values(PATH_TABLE)
    device.registry.delete(r"HKLM\SOFTWARE\VEMO\AGENT")
    machine, volatile = -0x7FFFFFFE, 1
    for key in ["AGENT"] + ["AGENT\\PATHS"] * bool(table):
        device.probe.advapi32.RegCreateKeyExW(machine, rf"SOFTWARE\VEMO\{key}", 0, None, volatile, 1, None, c_uint64(),
                                              None)
    for name, value in table.items():
        device.registry.set(PATH_TABLE, name, value)
    device.path("network_devices_ini").mkdir()
    assert [device.run(*command).returncode for command in WORK.items()] == [1, 1]
    assert "MgmtNicPick ERROR Can not write krt_agent_mac" in device.log
    assert r"NicInventory ERROR Error opening: E:\data\network_devices.ini" in device.log


def test_a_bluetooth_radio_is_left_out_and_a_second_copy_ends_at_once(device):
    library = device.path(rf"{device.system_folder()}\bthprops.cpl")
    library.unlink()
    shutil.copy(device.path(r"C:\test\doubles\bluetooth_radio.dll"), library)
    held = [device.spawn(*command, env={"WINEDLLOVERRIDES": "bthprops.cpl=n"}, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE) for command in WORK.items()]
    assert [first.stdout.readline() for first in held] == [b"searching\n"] * 2

    assert [device.run(*command).returncode for command in WORK.items()] == [255, 255]
    for first in held:
        first.stdin.close()
        assert first.wait(60) == 0
    assert not device.registry.exists(NETWORK)
    assert device.path("network_devices_ini").read_bytes() == b"<network>\r\n</network>\r\n"
