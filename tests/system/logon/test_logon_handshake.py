"""LogonLaunch and the real boot service and agent meeting through their markers at a boot."""
import pytest

from harness import wait_until

LOGON_UI = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe"
OUTSIDE = {"uptime", "hostcfg", "domain", "procreaper"}

pytestmark = pytest.mark.device(services=["cfgstored", "bootprepd", "rmagent_service"])


def outside_calls(device):
    return [(call.program, call.arguments) for call in device.calls if call.program in OUTSIDE]


def assert_boot_calls(device, *after):
    # The logon runs uptime just after writing the marker that lets the boot service run
    # hostcfg, so those two come in either order; what follows waits for the boot service.
    calls = outside_calls(device)
    assert sorted(calls[:2]) == [("hostcfg", ["-a", "boot"]), ("uptime", ["/s"])]
    assert calls[2:] == list(after)


def start_logon(device):
    device.registry.set(LOGON_UI, "debugger", r"C:\VEMO\bin\LogonLaunch.exe", view=64)
    device.start("LogonLaunch", "LogonUI.exe", "/flags:0x0")
    return device.desktop.window(title="MainWindow")


def test_the_logon_waits_for_the_boot_service_and_then_hands_over(device):
    hostcfg = device.double("hostcfg_exe", hold=True)
    reaper = device.double("procreaper_exe")
    assert not device.path("systeminfo_ini").exists()

    splash = start_logon(device)
    # Both services were waiting for the system information that the logon start writes.
    hostcfg.wait_for_calls(1)
    wait_until(device.path("rmagent_running_ini").exists, "the agent to run")
    assert not device.path("bootprepd_running_ini").exists()
    assert splash.exists and not reaper.calls

    hostcfg.release()
    reaper.wait_for_calls(1)
    assert_boot_calls(device, ("procreaper", ["winlogon.exe"]))
    assert device.path("bootprepd_running_ini").exists() and not device.processes("LogonSplash")
    assert not device.registry.exists(LOGON_UI, view=64)


def test_a_domain_change_keeps_the_logon_at_the_splash_after_the_boot_service_is_ready(device):
    device.write("join_domain_ini")
    splash = start_logon(device)
    wait_until(device.path("bootprepd_running_ini").exists, "the boot service to be ready")
    device.double("domain_exe").wait_for_calls(1)
    assert_boot_calls(device, ("domain", []))
    assert splash.exists and device.registry.get(LOGON_UI, "debugger", view=64)
    assert device.registry.get(r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon", "AutoAdminLogon", view=64) == "0"
