"""The network, keyboard and display dialogs of devicetray, against the real store."""
import re

import pytest

from harness import wait_until
from tray_console import (BM_CLICK, CANCEL, CB_SETCURSEL, DISPLAY, KEYBOARD, NETWORK, OK, WM_CHAR, TrayConsole, choose,
                          controls, press)

MESSAGES = "userinterface.message.devicetray."


def local_values(device):
    """Everything that the local profile holds, by its last name."""
    profile = device.path("setup_ini")
    return dict(re.findall(r"(\w+)=<(.*?)>", profile.read_text())) if profile.exists() else {}


def transactions(device):
    return len(list(device.path("z_cfgstored_path").glob("*")))


def test_the_network_dialog_stores_its_keys_at_once_and_then_applies_them(device, console):
    apply = device.double("cfgapply_exe", hold=True)
    window = console.start().open(NETWORK)
    address, mask = controls(window, "Edit")
    assert not address.enabled and not mask.enabled
    window.control("Get IP from DHCP Server").send(BM_CLICK)
    for character in "a1 0.0%\b.0.7":
        address.send(WM_CHAR, ord(character))
    for character in "255.255.255.2559":
        mask.send(WM_CHAR, ord(character))
    press(window, CANCEL)
    assert local_values(device) == {}

    console.open(NETWORK).control(OK).click()
    apply.wait_for_calls()
    fixed = {"ipaddr": "10.0.0.7", "netmask": "255.255.255.255"}
    assert local_values(device) == {"usedhcp": "false", "manual": "true", **fixed}
    assert transactions(device) == 1 and window.visible
    apply.release()
    wait_until(lambda: not window.visible, "the dialog to hide")

    address.text = ""
    console.open(NETWORK).control("Get IP from DHCP Server").send(BM_CLICK)
    press(window, OK)
    assert device.store.get("network.interfaces.ethernet.device0.usedhcp") == "true"
    assert device.store.get("network.interfaces.ethernet.device0.manual") == "false"
    assert fixed.items() <= local_values(device).items()
    assert [call.arguments for call in apply.calls] == [[], []]


def test_an_invalid_address_shows_its_message_and_stores_nothing(device, console):
    apply, message = device.double("cfgapply_exe"), device.double("popnote_exe")
    window = console.start().open(NETWORK)
    address, mask = controls(window, "Edit")
    window.control("Get IP from DHCP Server").send(BM_CLICK)
    for address.text, mask.text in (("", "255.0.0.0"), ("10.0.0.256", "x"), ("10.0.0.1", "255.0.0")):
        press(window, OK)
    for box in (mask, address):
        device.desktop.click(box.rect[0] + 5, box.rect[1] + 5)
        wait_until(lambda: console.focus() == box.handle, "the box to get the focus")

    expected = ["notvalidip_msg", "notvalidip_msg", "notvalidnetmask_msg", "notvalidaddress_msg"]
    assert [call.arguments for call in message.wait_for_calls(4)] == [
        ["-c", MESSAGES + name, "-mt", "ERROR"] for name in expected]
    assert window.visible and local_values(device) == {} and apply.calls == []


def test_the_keyboard_dialog_stores_only_changes_and_also_the_way_back(device, console):
    apply = device.double("cfgapply_exe")
    console.start()
    for name, stored, changes in (("English (US)", "us", 0), ("French", "fr", 1), ("French", "fr", 1),
                                  ("English (US)", "us", 2)):
        window = console.open(KEYBOARD)
        choose(window, controls(window, "ComboBox")[0], name)
        press(window, OK)
        assert device.store.get("userinterface.keyboard.layout") == stored
        assert set(local_values(device)) <= {"layout"}
        assert (transactions(device), len(apply.calls), window.visible) == (changes, changes, False)

    # With no entry chosen there is nothing to store.
    window = console.open(KEYBOARD)
    controls(window, "ComboBox")[0].send(CB_SETCURSEL, -1)
    press(window, OK)
    assert device.store.get("userinterface.keyboard.layout") == "us"
    assert (transactions(device), len(apply.calls), window.visible) == (2, 2, False)


@pytest.mark.device(boot=False)
def test_the_keyboard_dialog_offers_only_names_that_have_a_value(device):
    definitions = device.path(r"C:\VEMO\etc\setup.def")
    definitions.write_bytes(definitions.read_bytes().replace(b"[us][gb][de][ch][fr][it][es][nl][se][pl]", b"[aa][bb]"))
    device.boot()
    window = TrayConsole(device).start().open(KEYBOARD)
    assert controls(window, "ComboBox")[0].text == "English (UK)"
    press(window, OK)
    assert local_values(device) == {"layout": "bb"}


def test_the_display_dialog_starts_from_the_store_and_stores_only_a_whole_mode(device, console):
    tool = device.double("hostcfg_exe")
    window = console.start().open(DISPLAY)
    depth, mode = controls(window, "ComboBox")
    assert (depth.text, mode.text) == ("Highest (32 bit)", "1280x1024@60")
    choose(window, depth, "Medium (16 bit)")
    assert mode.text == "1280x1024@60"
    choose(window, mode, "1024x768@75")
    press(window, OK)
    stored = {"resolution": "1024x768", "colordepth": "16", "frequency": "75"}
    assert local_values(device) == stored and not window.visible

    choose(console.open(DISPLAY), depth, "Highest (32 bit)")
    assert mode.text == ""
    press(window, OK)
    assert local_values(device) == stored and window.visible
    assert [call.arguments for call in tool.calls] == [["display"]]

    press(window, CANCEL)
    console.open(DISPLAY)
    assert (depth.text, mode.text) == ("Medium (16 bit)", "1024x768@75")


@pytest.mark.device(boot=False)
def test_a_store_that_refuses_or_is_down_leaves_the_dialog_open_and_says_so(device):
    definitions = device.path(r"C:\VEMO\etc\setup.def")
    fixed = definitions.read_bytes()
    for name in (b"frequency", b"layout"):
        fixed = fixed.replace(b"<%s>" % name, b"<%s> runtime=<false>" % name)
    definitions.write_bytes(fixed)
    device.boot()
    device.store.set({"userinterface.language": "de_DE"})
    tools = device.double("hostcfg_exe"), device.double("cfgapply_exe")
    message = device.double("popnote_exe")
    console = TrayConsole(device).start()
    said = ["-m", "Die Einstellungen konnten nicht gespeichert werden. Es wurde nichts geändert."]

    # The refused key comes after one that the store took, or is the only one.
    for dialog, box, entry, refused, unchanged, value, title in (
            (DISPLAY, 1, "800x600@60", "x.xserver0.frequency", "x.xserver0.resolution", "1280x1024",
             "Anzeige einstellen"),
            (KEYBOARD, 0, "Französisch", "userinterface.keyboard.layout", "userinterface.keyboard.layout", "us",
             "Tastaturlayout ändern")):
        window = console.open(dialog)
        choose(window, controls(window, "ComboBox")[box], entry)
        press(window, OK)
        assert window.visible and f"Settings not stored ({refused})" in device.log
        assert device.store.get(unchanged) == value
        assert message.calls[-1].arguments == [*said, "-t", title, "-mt", "ERROR"]
        press(window, CANCEL)

    device.service("cfgstored").stop()
    window = console.open(NETWORK)
    press(window, OK)
    assert window.visible and "Settings not stored (start)" in device.log
    assert message.calls[-1].arguments == [*said, "-t", "Netzwerk einstellen", "-mt", "ERROR"]
    assert [tool.calls for tool in tools] == [[], []] and len(message.calls) == 3
