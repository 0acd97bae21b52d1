"""LogonLaunch and its splash."""
import pytest

from harness import wait_until

CHANNEL = r"HKLM\SOFTWARE\VEMO\AGENT\Vlx_GUI"
LOGON_UI = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe"
GREY, RED, TEAL = (190, 190, 190), (255, 0, 0), (30, 128, 140)


def text(device, name):
    return device.registry.get(CHANNEL, name, view=32)


def launch(device):
    """Runs it up to its wait for the boot service."""
    device.registry.set(LOGON_UI, "debugger", r"C:\VEMO\bin\LogonLaunch.exe", view=64)
    device.path("systeminfo_ini").parent.mkdir(exist_ok=True)
    device.start("LogonLaunch", "LogonUI.exe", "/flags:0x0")
    assert device.double("uptime_exe").wait_for_calls()[0].arguments == ["/s"]
    assert device.path("machinefacts_ini").exists() and device.path("systeminfo_ini").exists()
    return device.desktop.window(title="MainWindow")


def bands(device, colour):
    """How many separate bands of the screen's rows hold the colour."""
    screen = device.desktop.screenshot()
    rows = [any(found == colour for _, found in screen.crop((0, y, screen.width, y + 2)).getcolors(4096))
            for y in range(0, screen.height, 2)]
    return sum(now and not before for before, now in zip([False, *rows], rows))


@pytest.mark.parametrize("saved_debugger", [None, "other.exe"])
def test_the_splash_gives_way_to_windows_once_the_boot_service_is_ready(device, saved_debugger):
    if saved_debugger:
        device.registry.set(LOGON_UI, "debugger3RD", saved_debugger, view=64)
    reaper = device.double("procreaper_exe", exit_code=[1, 0])
    splash = launch(device)
    assert text(device, "systemmessage") == f"{text(device, 'msg_status_title')}<br>{text(device, 'msg_vemo_prepare')}"
    assert device.run("LogonLaunch").returncode == 255
    assert splash.exists and not reaper.calls

    device.write("bootprepd_running_ini")
    assert [call.arguments for call in reaper.wait_for_calls(2)] == [["winlogon.exe"]] * 2
    assert not device.processes("LogonSplash")
    assert device.registry.values(LOGON_UI, view=64) == ({"debugger": saved_debugger} if saved_debugger else {})


@pytest.mark.parametrize("markers, status", [
    (["update_message", "join_domain_ini"], "msg_partial_update_run"), (["leave_domain_ini"], "msg_domain_leave"),
    (["upd_finish_ini"], "msg_partial_update_complete")])
def test_a_marker_holds_the_device_at_the_splash(device, markers, status):
    for marker in (*markers, "bootprepd_running_ini"):
        device.write(marker)
    splash = launch(device)
    assert text(device, "systemmessage") == text(device, status) != ""
    if "upd_finish_ini" in markers:
        device.path("upd_finish_ini").unlink()
        wait_until(device.path("part_upd_final_reboot_ini").exists, "the marker of the last restart")
    wait_until(lambda: bands(device, TEAL), "the logo")
    assert splash.exists and not device.double("procreaper_exe").calls
    assert device.registry.get(LOGON_UI, "debugger", view=64)


def test_the_splash_follows_its_texts_and_refuses_to_close(device):
    device.registry.set(CHANNEL, "systemmessage", "HHH", view=32)
    device.start("LogonSplash")
    splash = device.desktop.window(title="MainWindow")
    wait_until(lambda: bands(device, GREY) == 3, "the product, its version and one line of status")
    assert splash.rect == (0, 0, 1280, 1024) and bands(device, TEAL) and not bands(device, RED)
    before = device.desktop.screenshot().tobytes()
    wait_until(lambda: device.desktop.screenshot().tobytes() != before, "the animation to move")

    splash.close()
    device.registry.set(CHANNEL, "systemmessage", "Please wait<br>The device is being prepared", view=32)
    wait_until(lambda: bands(device, GREY) == 4, "two lines of status")
    device.registry.set(CHANNEL, "systemmessage", "", view=32)
    device.registry.set(CHANNEL, "errormessage", "The domain cannot be reached", view=32)
    wait_until(lambda: bands(device, RED) == 1, "the error")
    assert bands(device, GREY) == 4
    device.desktop.screenshot("logon-splash")


@pytest.mark.device(windows="older")
def test_an_older_system_gets_the_system_information_marker_at_its_fixed_place(device):
    # Such a system has no path table for it.
    device.registry.delete(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS", "systeminfo_ini", view=32)
    launch(device)
