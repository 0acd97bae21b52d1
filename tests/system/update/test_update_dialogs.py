"""PatchProbe and PatchHistory in real windows."""
import struct

import pytest

from harness import wait_until

SOURCE = "partial_update.source."
VK_RETURN = 0x0D


def scrambled(password, key=0x37):
    """The stored form of a password."""
    clear = password.encode()
    form, previous = bytearray([(len(clear) + 1) >> 8, (len(clear) + 1) & 0xFF, key]), 0
    for byte in clear:
        previous = byte ^ key ^ previous
        form.append(previous)
    return form.hex()


def window_titled(device, title, screenshot):
    window = device.desktop.window(title)
    wait_until(lambda: len(device.desktop.screenshot(None, window).getcolors(1 << 20)) > 5, f"{title} painted")
    device.desktop.screenshot(screenshot, window)
    return window


def click_button(device, window, index):
    """The buttons of the check window share its bottom row: Close, OK and Cancel."""
    left, _, right, bottom = window.rect
    device.desktop.click(left + (right - left) * (2 * index + 1) // 6, bottom - 22)


@pytest.mark.parametrize("code, title, button", [
    (1, "Updates available. Do you want to apply the updates now?", None),
    (0, "No updates available", 0),
    (2, "ERROR: Check for updates has been failed.", 0),
])
def test_the_check_shows_what_pkg_fetch_answers(device, code, title, button):
    device.store.set({SOURCE + "protocol": "HTTP", SOURCE + "hostname": "192.0.2.1", SOURCE + "path": "updates/x",
                      SOURCE + "username": "me", SOURCE + "crypt_password": scrambled("sécret")})
    fetch = device.double("pkg-fetch_exe", exit_code=code, read_input=True, hold=True)
    patchrun = device.double("patchrun_exe")
    probe = device.start("PatchProbe")
    window_titled(device, "Check for updates ...", "PatchProbe-waiting")
    fetch.release()
    window = window_titled(device, title, f"PatchProbe-{code}")
    call, = fetch.calls
    assert (call.arguments, call.input) == (["-c", "-p", "http://me:@192.0.2.1:80/updates/x"], "sécret\n".encode())
    assert "sécret" not in call.command_line

    if button is None:
        click_button(device, window, 0)  # Close is off while the question stands
        device.desktop.press(VK_RETURN)
        patchrun.wait_for_calls(1)
    else:
        click_button(device, window, 1)  # OK is off
        assert window.visible
        click_button(device, window, button)
    assert probe.wait() == 0
    assert len(patchrun.calls) == (1 if button is None else 0)


def test_a_source_without_a_host_fails_without_a_check(device):
    device.store.set({SOURCE + "protocol": "https", SOURCE + "path": "updates"})
    device.store.set({"userinterface.language": "de_DE"})
    fetch = device.double("pkg-fetch_exe", exit_code=1)
    probe = device.start("PatchProbe")
    window = window_titled(device, "FEHLER: Die Suche nach Updates ist gescheitert.", "PatchProbe-de-error")
    window.close()
    assert probe.wait() == 0 and fetch.calls == []


def history_block(name, version, when, description=None):
    lines = ["<UpdEntry>", f"\t<Name>{name}</Name>", f"\t<Version>{version}</Version>",
             f"\t<InstalledOn>{when}</InstalledOn>", "\t<ScriptDigest>0a1b</ScriptDigest>"]
    if description is not None:
        lines.append(f"\t<Description>{description}</Description>")
    return lines + ["</UpdEntry>"]


def client_size(device, window):
    rect = bytearray(16)
    assert device.probe.user32.GetClientRect(window.handle, rect)
    left, top, right, bottom = struct.unpack("4i", rect)
    return right - left, bottom - top


@pytest.mark.parametrize("language, title", [("de_DE", "Installierte Pakete"), ("fr_FR", "Installed packages")])
def test_the_history_lists_the_packages(device, language, title):
    packages = [("base-image", "3", "2026-11-02 10:14:00", "Grundsystem für alle Geräte"),
                ("browser", "118", "2026-12-01 08:00:00", None),
                ("certificates", "7", "2026-12-24 18:30:00", "Root CAs")]
    # The window paints its cells itself, so nothing outside can read them: that each field lands in its column is
    # shown by the history's unit test. Here the rows only have to be taken without a failure.
    lines = [line for block in packages for line in history_block(*block)]
    device.write("updhistory_log", "\ufeff".encode("utf-16-le") + "\r\n".join(lines + [""]).encode("utf-16-le"))
    device.store.set({"userinterface.language": language})
    history = device.start("PatchHistory")
    window = window_titled(device, title, f"PatchHistory-{language}")
    assert client_size(device, window) == (800, 580)
    window.close()
    assert history.wait() == 0
