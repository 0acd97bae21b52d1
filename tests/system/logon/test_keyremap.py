"""keyremap, between a scripted keyboard and a foreground program with a remote desktop client's name."""
import shutil

import pytest

from harness import wait_until

KEYS = {"ctrl": (0x1D, 0), "alt": (0x38, 0), "del": (0x53, 2), "right-ctrl": (0x1D, 2), "pad-del": (0x53, 0),
        "a": (0x1E, 0), "end": (0x4F, 2), "insert": (0x52, 2), "pad-end": (0x4F, 0), "pad-insert": (0x52, 0)}

# A key goes down, and with "-" up. * stands for the client's substitute.
SEQUENCES = [
    ("ctrl alt del del -del -alt -ctrl", "ctrl alt * * -* -alt -ctrl"),
    ("ctrl alt del -ctrl del -alt -del", "ctrl alt * -ctrl * -alt -*"),
    ("alt del ctrl -ctrl -del -alt", "alt del pad-* -pad-* -del -alt"),
    ("ctrl alt alt a -a pad-del -pad-del -alt del -del -ctrl", None),
    ("right-ctrl alt del -del -alt -right-ctrl", None),
]
VIEW, RDP, ICA = (f"{client}.redirect_ctrl_alt_del" for client in ("vmware.view", "rdp.winconnect", "ica.wfclient"))


def strokes(words):
    return [f"{KEYS[word.lstrip('-')][0]:x} {KEYS[word.lstrip('-')][1] + word.startswith('-'):x}"
            for word in words.split()]


def bring_to_front(device, name):
    shutil.copy(device.path(r"C:\test\front_window.exe"), device.path(rf"C:\test\{name}.exe"))
    device.start(name)
    window = device.desktop.window(title="front")
    wait_until(lambda: device.probe.user32.GetForegroundWindow() == window.handle, "the window to be in front")


@pytest.mark.parametrize("program, setting, substitute", [
    ("vmware-view", VIEW, "insert"), ("MSTSC", RDP, "end"), ("wfica32", ICA, "end"), ("CDViewer", ICA, "end"),
    ("mstsc", ICA, None)])
def test_the_third_key_is_replaced_for_a_client_in_front(device, program, setting, substitute):
    device.store.set({setting: "TRUE"})
    shutil.copy(device.path(r"C:\test\doubles\interception.dll"), device.path(r"C:\VEMO\bin"))
    bring_to_front(device, program)
    typed = " ".join(given for given, _ in SEQUENCES)
    expected = " ".join(sent or given for given, sent in SEQUENCES).replace("*", substitute) if substitute else typed

    keyremap = device.start("keyremap", input="\n".join(strokes(typed)))
    wait_until(lambda: keyremap.stdout.count("\n") == len(strokes(typed)), "every stroke")
    assert keyremap.stdout.splitlines() == strokes(expected)


def test_it_ends_when_it_has_nothing_to_do_or_no_driver(device):
    assert device.run("keyremap").returncode == 0
    device.store.set({RDP: True})
    assert device.run("keyremap").returncode == 255
    device.service("cfgstored").stop()
    assert device.run("keyremap").returncode == 0
    assert "Can not connect to cfgstored!" in device.log
