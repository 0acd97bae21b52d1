"""devicetray as a whole, and its information window."""
import shutil
from ctypes import c_uint32

import pytest

from harness import wait_until
from tray_console import (CANCEL, DISPLAY, EXIT, INFO, KEYBOARD, NETWORK, TITLES, VK_ESCAPE, WM_LBUTTONDBLCLK,
                          WM_COMMAND, WM_RBUTTONUP, TrayConsole, controls, page_count, press, turn_to)

INFORMATION, LICENSES, HOTFIXES, ABOUT, NETWORK_INFO = range(5)


def tag_file(**tags):
    return "".join(f"<{tag}>{value}</{tag}>\r\n" for tag, value in tags.items())


def write_reports(device):
    device.write("machinefacts_ini", tag_file(CPUSpeed="1990 MHz", CPUVersion="Celeron J1900", ProductName="Unknow",
                                              HotfixCount=3, hotfix0="KB100", hotfix2="KB300"))
    device.write("uptime_ini", tag_file(total_usage=90_061_000, lastboot="2026-01-02 03:04:05"))


def one_instance_serves(device, name):
    """Whether the pipe has one instance, which a client holds alone while it is connected."""
    kernel32, read_write, open_existing, busy = device.probe.kernel32, 0xC0000000, 3, 231
    path = "\\\\.\\pipe\\" + name
    client = kernel32.CreateFileW(path, read_write, 0, None, open_existing, 0, None)
    assert client != -1
    try:
        instances = c_uint32()
        assert kernel32.GetNamedPipeHandleStateW(client.pointer, None, instances, None, None, None, 0)
        second = kernel32.CreateFileW(path, read_write, 0, None, open_existing, 0, None)
        return instances.value == 1 and second == -1 and second.error == busy
    finally:
        kernel32.CloseHandle(client.pointer)


def test_runs_once_obeys_its_pipe_and_exits(device, console):
    console.start()
    assert device.run("devicetray").returncode == 0
    assert "ERROR devicetray allready running!" in device.log

    # A request is read up to 1024 bytes: blanks in front move the code across that edge.
    for request in (b"258\t", b"0", b"", b"9" * 1024, b" " * 1022 + b"259"):
        assert device.call_pipe("Cdevicetray", request) is None
    assert "Control show info dialog" not in device.log
    for request in (b"259\t".ljust(1024, b"\0"), b" +259".ljust(1024, b"x"), b"259\t".ljust(5000, b"x"),
                    b" " * 1021 + b"259"):
        assert device.call_pipe("Cdevicetray", request) is None
        window = device.desktop.window(TITLES[INFO])
        window.close()
        wait_until(lambda: not window.visible, "the window to hide")
    assert one_instance_serves(device, "Cdevicetray")

    console.mouse(WM_LBUTTONDBLCLK)
    assert device.desktop.window(TITLES[INFO]).rect == (343, 262, 938, 762)
    console.main.post(WM_COMMAND, EXIT)
    assert console.program.wait() == 0


def test_the_icon_comes_back_when_the_notification_area_starts_again(device, console):
    console.start()
    assert console.icon_shown()
    for _ in range(2):
        console.restart_notification_area()
        wait_until(console.icon_shown, "the icon to come back")


def test_the_menu_follows_the_rights_of_the_moment_and_the_commands_only_the_readiness(device, console):
    console.set_administrator(False)
    console.start()
    checks = len(device.double("admincheck_exe", exit_code=0).calls)
    for command in (DISPLAY, NETWORK, KEYBOARD):
        console.command(command)
    assert sorted(console.shown()) == sorted(TITLES[command] for command in (DISPLAY, NETWORK, KEYBOARD))
    assert len(device.double("admincheck_exe", exit_code=0).calls) == checks
    for window in device.desktop.windows(class_name="WinkitWindow"):
        window.close()
    wait_until(lambda: console.shown() == [], "the windows to hide")
    assert page_count(console.open(INFO)) == 4

    console.set_administrator(True)
    console.pick_from_menu(3, screenshot="menu-administrator")
    device.desktop.window(TITLES[KEYBOARD])

    device.path("admincheck_exe").unlink()
    console.pick_from_menu(1, screenshot="menu-user")
    assert console.program.wait() == 0


@pytest.mark.parametrize("language", ["en_US", "de_DE"])
def test_every_page_and_dialog_can_be_seen_and_walked_with_the_tab_key(device, console, language):
    write_reports(device)
    ethernet = "network.interfaces.ethernet.device0."
    device.store.set({"userinterface.language": language, ethernet + "usedhcp": False,
                      ethernet + "ipaddr": "192.168.100.200", ethernet + "netmask": "255.255.255.0"})
    close, following, dhcp, *buttons = {
        "en_US": ["Close", "Next", "Get IP from DHCP Server", "Ok", "Cancel"],
        "de_DE": ["Schließen", "Weiter", "IP-Adresse vom DHCP-Server beziehen", "OK", "Abbrechen"]}[language]
    window = console.start().open(INFO)
    assert page_count(window) == 5
    pictures = set()
    for page in range(5):
        turn_to(window, page)
        if page == ABOUT:
            console.tree(window)
        pictures.add(console.screenshot(f"page{page}-{language}", window))
    assert len(pictures) == 5
    turn_to(window, LICENSES)

    stops = {INFO: ["Edit", following, close, "SysTabControl32"], DISPLAY: ["ComboBox", "ComboBox", *buttons],
             NETWORK: ["Edit", "Edit", dhcp, *buttons], KEYBOARD: ["ComboBox", *buttons]}
    for command, expected in stops.items():
        window = console.open(command)
        console.screenshot(f"window{command}-{language}", window)
        assert console.tab_stops(window) == expected
        device.desktop.press(VK_ESCAPE)
        wait_until(lambda: not window.visible, "Escape to hide the window")


def test_the_pages_show_the_reports_and_ask_the_tools(device, console):
    write_reports(device)
    device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "QPL")
    device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "QPL", view=32)
    uptime, agent = device.double("uptime_exe"), device.double("fleet_cli_exe")
    window = console.start().open(INFO)

    turn_to(window, HOTFIXES)
    assert controls(window, "Edit")[0].text == "KB100\r\nKB300\r\n"

    turn_to(window, NETWORK_INFO)
    assert agent.wait_for_calls()[0].arguments == ["krt_available"]

    device.write("uptime_ini", tag_file(total_usage=604_800_000, lastboot="today"))
    turn_to(window, ABOUT)
    tree = console.tree(window)
    assert list(tree) == ["Product", "Hardware", "Network", "Uptime"]
    assert tree["Product"][:2] == ["Productname: VEMO Pallido ES", "Product ID: QPLW10 20"]
    assert {"CPU Speed: 1990 MHz", "Product: Samsung 930XT"} < set(tree["Hardware"])
    assert {"Hostname: thinclient", "IP Address: 192.0.2.10", "MAC Address: 02-00-5E-10-00-0A"} < set(tree["Network"])
    assert tree["Uptime"] == ["Total usage: 1 week(s) 0 day(s) 0 hour(s) 0 minute(s) 0 second(s)",
                              "Last boot: today (UTC)"]
    assert [call.arguments for call in uptime.calls] == [["/s"], ["/s"]]


@pytest.mark.widths
def test_the_agent_products_id_names_the_width_of_windows(device, console):
    window = console.start().open(INFO)
    turn_to(window, ABOUT)
    assert console.tree(window)["Product"][1] == f"Product ID: OPX-W10 {64 if device.wow64 else 32}bit"


def test_the_buttons_walk_through_the_first_64_licence_texts(device, console):
    assert "Apache License" in device.path(r"C:\VEMO\licenses\openssl.txt").read_text("utf-16")
    shutil.rmtree(device.path("path_c_licenses"))
    for number in range(65):
        device.write(rf"C:\VEMO\licenses\{number:02}.txt", f"Licence © {number}".encode("utf-16"))
    window = console.start().open(INFO)
    turn_to(window, LICENSES)

    def state():
        return controls(window, "Edit")[0].text, window.control("Previous").enabled, window.control("Next").enabled

    assert state() == ("Licence © 0", False, True)
    for _ in range(63):
        press(window, "Next")
    assert state() == ("Licence © 63", True, False)
    press(window, "Previous")
    assert state() == ("Licence © 62", True, True)


def test_painted_labels_follow_a_change_of_language(device, console):
    window = console.start().open(INFO)

    def details_in(language):
        press(window, CANCEL)
        device.store.set({"userinterface.language": language})
        return console.screenshot(None, controls(console.open(INFO), "WinkitWindow")[1])

    english = details_in("en_US")
    assert details_in("de_DE") != english
    assert window.title == TITLES[INFO]
    assert details_in("fr_FR") == english


@pytest.mark.device(boot=False)
def test_missing_reports_and_labels_show_their_fallbacks(device):
    definitions = device.path(r"C:\VEMO\etc\setup.def")
    definitions.write_bytes(definitions.read_bytes().replace(b"devicetray>", b"unused>"))
    shutil.rmtree(device.path("path_c_licenses"))
    device.path("product_bmp").unlink()
    device.boot()
    console = TrayConsole(device).start()
    window = console.open(INFO)

    assert window.title == TITLES[INFO]
    assert "ERROR Error searching directory" in device.log
    for page in (LICENSES, HOTFIXES):
        turn_to(window, page)
        assert controls(window, "Edit")[0].text == ""
    turn_to(window, ABOUT)
    tree = console.tree(window)
    assert {"CPU Version: Unknown CPUVersion", "CPU Speed: Unknown CPUSpeed", "Product: Unknown"} < set(tree["Hardware"])
    assert tree["Uptime"] == ["Total usage: Unknown total usage time", "Last boot: Unknown last boot time (UTC)"]


@pytest.mark.widths
@pytest.mark.device(windows="older")
def test_an_older_system_uses_the_built_in_places(device, console):
    # In the view of the tray's own width: on a 64-bit Windows the 32-bit one, below WOW6432Node.
    hotfixes = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Hotfix"
    device.registry.delete(hotfixes)
    device.registry.set(hotfixes + r"\KB1", "Comments", "Security update")
    device.registry.set(hotfixes + r"\KB2", "Installed", 1)
    device.write(r"C:\LICENSES\old.txt", "Old licence".encode("utf-16"))
    write_reports(device)
    uptime = device.double(r"C:\VEMO\config\bin\uptime.exe")
    device.path("uptime_exe").unlink()
    window = console.start().open(INFO)

    for page, text in ((LICENSES, "Old licence"), (HOTFIXES, "Security update\r\nKB2\r\n")):
        turn_to(window, page)
        assert controls(window, "Edit")[0].text == text
    turn_to(window, ABOUT)
    assert "CPU Speed: 1990 MHz" in console.tree(window)["Hardware"]
    assert len(uptime.calls) == 2


@pytest.mark.device(services=[])
def test_starts_while_the_store_is_down_and_offers_only_the_display_dialog(device, console):
    console.start()
    assert device.log.count("getsetup_open(&gs, GETSETUP_MODE_READONLY) failed") == 5
    device.service("cfgstored").start()
    for command in (INFO, NETWORK, KEYBOARD):
        console.command(command)
    assert console.shown() == []
    assert console.open(DISPLAY).title == TITLES[DISPLAY]


def test_a_hundred_rounds_leave_the_handles_flat(device, console):
    console.start()
    user32, windows = device.probe.user32, device.desktop.windows(class_name="WinkitWindow", visible=False)
    assert len(windows) == 4

    # Commands, pages and menus each run the administrator check, which would take most of the time.
    def one_round(number):
        show, invalidate_and_paint_all = 5, 0x181
        for window in windows:
            user32.ShowWindow(window.handle, show)
            if number % 5 == 0 and window.title == TITLES[INFO]:
                turn_to(window, number // 5 % 5)
            user32.RedrawWindow(window.handle, None, None, invalidate_and_paint_all)
            press(window, CANCEL)
        if number % 20 == 0:
            console.mouse(WM_RBUTTONUP)
            menu = device.desktop.window(class_name="#32768")
            device.desktop.press(VK_ESCAPE)
            wait_until(lambda: not menu.exists, "the menu to close")

    for number in range(0, 25, 5):
        one_round(number)
    gdi, user = console.gdi_objects(), console.user_objects()
    assert gdi > 0 and user > 0
    for number in range(100):
        one_round(number)
    assert console.gdi_objects() - gdi <= 2
    assert console.user_objects() - user <= 2
