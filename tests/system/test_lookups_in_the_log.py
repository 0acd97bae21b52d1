"""A whole device at work asks for no path key that its table lacks and for no setting that its store lacks."""
import re

import pytest

from harness import wait_until
from harness.wireless import WlanApi, adapter_guid, name_adapter

pytestmark = pytest.mark.device(services=None, boot=False)

# What the path table and the store log when they are asked for a name that they do not know.
FAILED_LOOKUP = re.compile(r"^.*(?:Path key \S+ is not in the path table|Setting \S+ is not defined).*$", re.M)
LOGON_UI = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe"
PATHS = r"HKLM\SOFTWARE\VEMO\AGENT\PATHS"
OTHER_PROVIDER = "{ABCDEF01-0002-0003-0405-060708090A0B}"

# Each program once, as far as it goes without a management or update server, with arguments that change nothing
# beyond the device.
RUNS = [
    ["cfgstored", "-h"],
    ["fleet_cli", "write_machinefacts"],
    ["fleet_cli", "krt_available"],
    ["fleet_worker"],
    ["MachineFacts"],
    ["MgmtNicPick", "--updatemac"],
    ["NicInventory", "--updatedevicelist"],
    ["RegSeed", "-uc"],
    ["ShadowVeil", "-x", "-check"],
    ["TaskAudit"],
    ["ZoneApply"],
    ["admincheck"],
    ["defcompile", r"C:\VEMO\etc\setup.def", r"Z:\setup.def"],
    ["devctl"],
    ["drvprobe", "vemo_absent.sys"],
    ["edidread"],
    ["keyremap"],
    ["mixerctl"],
    ["notice_box", "-m", "text", "-t", "title", "-mt", "WARNING", "-to", "1"],
    ["panellaunch"],
    ["pkg-fetch", "-c", "-p", "http://127.0.0.1:9/updates"],
    ["shortcuts", "create"],
    ["webprep", "boot"],
    ["xferfile"],
    ["filter_host", r"C:\VEMO\bin\LogonFilter.dll", "1", OTHER_PROVIDER],
    ["filter_host", r"C:\VEMO\bin\LogonFilter64.dll", "1", OTHER_PROVIDER],
]


def failed_lookups(device):
    return FAILED_LOOKUP.findall(device.log)


def apply_settings(device):
    """A commit, which the store and the boot service act on."""
    device.store.set({"userinterface.keyboard.layout": "de", "network.interfaces.ethernet.device0.usedhcp": False})
    for request in (b"254", b"253\t"):
        device.call_pipe("bootprepd", request)


def configure_the_wlan(device):
    """The WLAN service's cycle, on the device's adapter, which the WLAN API's double shows as a wireless one."""
    guid = adapter_guid(device)
    name_adapter(device, guid, Name="ETH0")
    WlanApi(device, adapters=[guid])
    device.write("wlanprofile_xml", '<?xml version="1.0"?>\r\n<WLANProfile></WLANProfile>\r\n'.encode("utf-16"))
    # Outside the agent product it hands the regulatory domain on as well.
    device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "thin client")
    assert device.call_pipe("Cwifiprofd", b"255\t") == b"0"
    wait_until(device.path("wifiprofd_running_ini").exists, "the WLAN service's marker")
    wait_until(lambda: [call for call in device.calls if call.program == "wifi_zone"], "the regulatory domain")


def start_the_logon(device):
    device.registry.set(LOGON_UI, "debugger", r"C:\VEMO\bin\LogonLaunch.exe", view=64)
    device.start("LogonLaunch", "LogonUI.exe", "/flags:0x0")
    # It ends its splash by handing over to Windows' own logon.
    device.double("procreaper_exe").wait_for_calls(1)


def show_the_windows(device):
    # A viewer is connected, so that the shadowing notice shows.
    device.registry.set(r"HKLM\SYSTEM\VEMO", "tvnserver_connected", 1)
    device.start("devicetray")
    device.wait_for_log("End devicetray.exe", timeout=180)
    device.start("LogonSplash")
    device.desktop.window(title="MainWindow")
    for program, title in (("PatchHistory", "Installed packages"),
                           ("PatchProbe", "ERROR: Check for updates has been failed."),
                           ("ShadowNotice", "QTTest")):
        device.start(program)
        device.desktop.window(title=title).close()


def test_the_device_and_its_programs_find_every_path_and_setting(device):
    device.write("systeminfo_ini")
    device.boot()
    for marker in ("bootprepd_running_ini", "rmagent_running_ini"):
        wait_until(device.path(marker).exists, marker, timeout=180)
    for service in ("wifiprofd", "pkg-service"):
        device.wait_for_log(f"Starting service {service}")

    apply_settings(device)
    for program, *arguments in RUNS:
        device.run(program, *arguments, timeout=180)
    start_the_logon(device)
    show_the_windows(device)
    configure_the_wlan(device)

    # The lines that the search looks for are there when a name is missing: one from the library, one from a
    # program of the static build, and one from the store.
    unknown = ("vemo_no_such_key", "tmp_log", "vemo.no_such_setting")
    device.probe.libhostutil.keyvallist_ValueByKey(unknown[0])
    device.registry.delete(PATHS, unknown[1], view=32)
    device.run("pkg-fetch", "-c", "-p", "http://127.0.0.1:9/updates")
    assert device.store.get(unknown[2]) is None
    wait_until(lambda: all(any(name in line for line in failed_lookups(device)) for name in unknown), "the names")
    assert "asked by pkg-fetch.exe" in device.log
    assert [line for line in failed_lookups(device) if not any(name in line for name in unknown)] == []
