"""A device's whole life: installed, booted, registered, managed, updated, shown, reset and removed."""
import os
import re

import pytest

from harness import PATHS, wait_until
from harness.life import LOGON_UI, Life
from harness.management_server import parse
from harness.network import HOST_NAME, NEIGHBOUR
from system.tray.tray_console import INFO, TrayConsole, turn_to

pytestmark = [pytest.mark.early, pytest.mark.timeout(1800)]

SERVICES = ("cfgstored", "rmagent_service", "pkg-service", "wifiprofd", "bootprepd")
PLUG_INS = [rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}" for clsid in
            ("{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}", "{B71E3F08-2C94-4A5D-8E6B-1F0D72A93C45}")]
ABOUT_PAGE = 3
LAYOUT, QUESTIONS = "userinterface.keyboard.layout", "userinterface.rmagent.enable_usermessage"


def calls_of(device, program):
    return [call.arguments for call in device.calls if call.program == program]


def tag_file(device, key):
    return dict(re.findall(r"<(\w+)>(.*)</\1>", device.path(key).read_bytes().decode("cp1252")))


def profile_value(device, path):
    """A value of the device's local profile, which holds each value as an entry of its class."""
    top, *classes, name = path.split(".")
    root = next(node for node in parse(device.path("setup_ini").read_text(), False) if node.name == top)
    return root.find(".".join(classes)).entries[name]


def check_installation(life):
    device = life.boot()
    assert {name: device.service(name).state for name in SERVICES} == dict.fromkeys(SERVICES, "running")
    assert device.registry.get(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", view=32) == "OPX"
    assert device.registry.get(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS", "setup_ini", view=32) == PATHS["setup_ini"]
    assert all(device.registry.exists(key) for key in PLUG_INS)
    return device


def check_first_boot(device):
    # The logon start ran the inventory and the uptime tool, waited for the boot service and handed over to Windows.
    assert tag_file(device, "machinefacts_ini")["OSVersion"]
    assert calls_of(device, "uptime") == [["/s"]] and calls_of(device, "procreaper") == [["winlogon.exe"]]
    assert calls_of(device, "hostcfg") == [["-a", "boot"]]
    assert device.path("bootprepd_running_ini").exists() and not device.processes("LogonSplash")
    assert not device.registry.exists(LOGON_UI, view=64)


def check_logon_screen(life):
    before = life.providers_before
    assert life.show_logon_screen() == ["255".encode("utf-16-le").ljust(2048, b"\0")]
    # The wrapper stands in each provider's place; the providers' own libraries are kept for the uninstallation.
    assert life.credential_providers() == dict.fromkeys(before, "LogonWrap.dll")
    assert life.device.registry.values(r"HKLM\SYSTEM\VEMO\CredentialProviders") == before


def check_registration(life):
    device = life.device
    agent = life.discover()
    assert (agent["name"], agent["hwaddr"]) == (HOST_NAME, "02005E10000A")
    assert life.register() == "OK"
    assert device.store.get("system.remotemanager.server0.ip") == NEIGHBOUR
    assert device.path("e_data_server_crt").read_bytes() == life.server.authority.pem()


def check_settings(life):
    device = life.device
    assert device.store.get(LAYOUT) == "us"
    assert life.push_settings({LAYOUT: "de", QUESTIONS: "false"}) == ("OK", ["keyboard;"])
    assert list(device.path("z_cfgstored_path").iterdir()) == []
    assert profile_value(device, LAYOUT) == "de"

    life.boot()
    assert device.store.get(LAYOUT) == "de" and device.store.get(QUESTIONS) == "false"


def check_inventory(life):
    response, facts = life.inventory()
    written = tag_file(life.device, "machinefacts_ini")
    assert response == "OK"
    assert (facts.value("serialnumber"), facts.value("ostype"), facts.value("memorysize")) == (
        written["SerialNumber"], written["OSVersion"], written["TotalPhysicalMemory"])


def check_file(life):
    content = os.urandom(100_000)
    assert life.push_file("welcome.bin", content, r"C:\data\welcome.bin") == "OK"
    assert life.device.path(r"C:\data\welcome.bin").read_bytes() == content


def check_update(life):
    device = life.device
    first, second, third = life.update()
    # First boot: the request is kept through the write filter, which is switched off, and the user is told.
    assert first["markers"] == ["update_ini", "update_message", "fbwf_disabled_ini"]
    assert "rebootonchanges".encode("utf-16-le") in b"".join(first["notices"])
    # Second: the package is installed. Third: the filter is on again and the markers are gone.
    assert second["markers"] == ["update_ini", "upd_finish_ini", "fbwf_disabled_ini"]
    assert third["markers"] == [] and third["filter"] == ["disable", "enable"]
    assert [call[0] for call in calls_of(device, "fbwfmgr")] == ["/commit"]

    assert device.path(device.program_files + r"\VEMO Example\hello.txt").exists()
    assert device.registry.get(r"HKLM\SOFTWARE\VEMO\Example", "Version") == 1
    history = device.path("updhistory_log").read_bytes().decode("utf-16")
    assert re.search(r"<Name>example</Name>\s*<Description>[^<]+</Description>\s*<Version>1</Version>", history)
    shown = device.start("PatchHistory")
    window = device.desktop.window("Installed packages")
    wait_until(lambda: len(device.desktop.screenshot(None, window).getcolors(1 << 20)) > 5, "the history painted")
    device.desktop.screenshot("life-history", window)
    window.close()
    assert shown.wait() == 0


def check_tray(life):
    console = TrayConsole(life.device).start()
    window = console.open(INFO)
    turn_to(window, ABOUT_PAGE)
    shown = console.tree(window)
    assert {f"Hostname: {HOST_NAME}", "IP Address: 192.0.2.10", "MAC Address: 02-00-5E-10-00-0A"} <= set(
        shown["Network"])
    assert shown["Product"][0].startswith("Productname: ")
    console.screenshot("life-device", window)


def check_factory_reset(life):
    device = life.device
    assert life.factory_reset() == "OK"
    life.reboot_ordered()
    assert device.store.get(LAYOUT) == "us" and device.store.get(QUESTIONS) == "true"
    assert device.path("setup_ini").read_bytes() == device.path("group_ini").read_bytes() == b""
    # The device has forgotten its server, and must be registered again.
    assert device.store.get("system.remotemanager.server0.ip") != NEIGHBOUR
    assert not device.path("e_data_server_crt").exists() and "Could not delete files" not in device.log
    assert calls_of(device, "vemo_tc_cert_generator") == [[PATHS["tc_cert_conf"]]]


def check_removal(life):
    device = life.device
    life.uninstall()
    assert {name: device.service(name).state for name in SERVICES} == dict.fromkeys(SERVICES)
    assert not any(device.registry.exists(key, view) for key in PLUG_INS for view in (32, 64))
    assert device.registry.values(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS", view=32) == {}
    assert not device.path(r"C:\VEMO\Installer\InstallerLog.txt").exists()
    assert life.credential_providers() == life.providers_before


def test_a_device_from_its_installation_to_its_removal(tmp_path, make_device):
    with Life(tmp_path, make_device) as life:
        life.install()
        device = check_installation(life)
        check_first_boot(device)
        check_logon_screen(life)
        check_registration(life)
        check_settings(life)
        check_inventory(life)
        check_file(life)
        check_update(life)
        check_tray(life)
        check_factory_reset(life)
        check_removal(life)
