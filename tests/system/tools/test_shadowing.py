"""ShadowNotice and ShadowVeil in real windows."""
import struct

import pytest
from PIL import Image, ImageChops

from harness import wait_until

VNC = "network.vncserver."
NOTICE, VEIL = "QTTest", "blackscreen"
SCREEN = (0, 0, 1280, 1024)


def set_viewer(device, connected):
    device.registry.set(r"HKLM\SYSTEM\VEMO", "tvnserver_connected", connected)


def wait_until_gone(device, title):
    wait_until(lambda: not device.desktop.windows(title), f"{title} to go")


def painted_notice(device, screenshot=None):
    notice = device.desktop.window(NOTICE)

    def is_painted():
        picture = device.desktop.screenshot(screenshot, notice)
        return picture.getpixel((2, 2)) == (220, 220, 220) and len(picture.getcolors(1 << 16)) > 3

    wait_until(is_painted, "the notice's picture")
    return notice


def captures_the_mouse(device, window):
    # A GUITHREADINFO: two numbers, six window handles, the third of them the capture's, and a rectangle.
    probe = device.probe
    pointer = probe.bits // 8
    size = 8 + 6 * pointer + 16
    info = bytearray(struct.pack("I", size).ljust(size, b"\0"))
    probe.user32.GetGUIThreadInfo(probe.user32.GetWindowThreadProcessId(window.handle, None), info)
    return struct.unpack_from(probe.pointers(), info, 8 + 2 * pointer)[0] == window.handle


def press_disconnect(device, notice):
    left, _, right, bottom = notice.rect
    device.desktop.click((left + right) // 2, bottom - 20)


def draw_picture(device, path):
    """400 x 200, white with a red square in the middle."""
    picture = Image.new("RGB", (400, 200), "white")
    picture.paste("red", (150, 50, 250, 150))
    picture.save(device.path(path))
    return path


def wait_for_veil(device, square, screenshot=None):
    """Waits until the picture's square lies at this rectangle, give or take what JPEG blurs."""
    def is_shown():
        red, green, _ = device.desktop.screenshot(screenshot).split()
        found = ImageChops.subtract(red, green).point(lambda redness: redness > 128).getbbox()
        return found and all(abs(seen - expected) <= 8 for seen, expected in zip(found, square))

    wait_until(is_shown, f"the square at {square}")


def test_the_notice_appears_can_be_dragged_disconnects_and_goes(device):
    server = device.double("tvnserver", exit_code=[1, 0])
    device.start("ShadowNotice")
    set_viewer(device, 1)
    notice = painted_notice(device, "shadow-notice")
    home = left, top, right, bottom = notice.rect
    assert (right, bottom) == (1260, 1004)

    device.desktop.mouse(left + 5, top + 5, "down")
    wait_until(lambda: captures_the_mouse(device, notice), "the notice to take the press")
    device.desktop.mouse(left - 295, top - 195)
    wait_until(lambda: notice.rect[:2] == (left - 300, top - 200), "the notice to follow the mouse", 20)
    device.desktop.mouse(left - 295, top - 195, "up")

    press_disconnect(device, notice)
    device.wait_for_log("-disconnectall failed!")
    assert notice.visible
    press_disconnect(device, notice)
    wait_until_gone(device, NOTICE)
    assert [call.arguments for call in server.calls] == [["-controlservice", "-disconnectall"]] * 2

    def notice_of_next_viewer():
        set_viewer(device, "false")
        device.store.get(VNC + "remoteinput")
        set_viewer(device, "true")
        return device.desktop.windows(NOTICE)

    wait_until(notice_of_next_viewer, "the notice to return")
    assert painted_notice(device).rect == home
    device.registry.delete(r"HKLM\SYSTEM\VEMO", "tvnserver_connected")
    wait_until_gone(device, NOTICE)


def test_the_notice_speaks_the_users_language_and_outlives_being_closed(device):
    set_viewer(device, 1)
    pictures = {}
    for language in ("en_US", "de_DE", "fr_FR"):
        device.store.set({"userinterface.language": language})
        device.start("ShadowNotice")
        notice = painted_notice(device, f"shadow-notice-{language}")
        pictures[language] = device.desktop.screenshot(None, notice).tobytes()
        notice.close()
        wait_until_gone(device, NOTICE)
        process, = device.processes("ShadowNotice")
        process.kill()
    assert pictures["en_US"] == pictures["fr_FR"] != pictures["de_DE"]
    assert "shadowing_message.displayname[fr_FR] failed!" in device.log


def test_the_overlay_follows_the_viewer_and_the_settings(device):
    device.store.set({VNC + "vnc_overlay": True, VNC + "vnc_overlay_drawmode": 2,
                      VNC + "vnc_overlay_picpath": draw_picture(device, r"E:\data\a picture.png")})
    device.start("ShadowNotice")
    set_viewer(device, 1)
    wait_for_veil(device, (480, 352, 800, 672))

    device.store.set({VNC + "remoteinput": False})
    wait_until_gone(device, VEIL)
    assert not device.desktop.windows(NOTICE)
    device.store.set({VNC + "remoteinput": True})
    device.desktop.window(VEIL)
    set_viewer(device, 0)
    wait_until(lambda: not device.processes("ShadowVeil"), "the overlay to end")


@pytest.mark.device(services=[])
def test_the_notice_waits_for_a_store_that_is_down(device):
    device.start("ShadowNotice")
    device.wait_for_log("ShadowNotice ERROR getsetup_open failed! err: 2")
    device.service("cfgstored").start()
    set_viewer(device, 1)
    painted_notice(device)


@pytest.mark.device(services=[])
def test_the_overlay_draws_each_zoom_mode_and_format_or_stays_black(device):
    def close(program):
        window = device.desktop.window(VEIL)
        assert window.rect == SCREEN
        window.close()
        assert program.wait() == 0

    for mode, kind, square in (("none", "png", (590, 462, 690, 562)), (1, "jpg", (480, 256, 800, 768)),
                               (2, "bmp", (480, 352, 800, 672)), (3, "png", (384, 256, 896, 768))):
        program = device.start("ShadowVeil", "-f", draw_picture(device, rf"E:\data\picture.{kind}"), "-d", mode)
        wait_for_veil(device, square, f"shadow-veil-{mode}")
        close(program)

    prepared, = device.path(r"C:\users").rglob("_tmpback.bmp")
    earlier_picture = prepared.read_bytes()
    damaged = device.path(r"E:\data\picture.png")
    damaged.write_bytes(damaged.read_bytes()[:60])
    for arguments in (["-f", r"E:\data\picture.png"], ["-f", r"E:\data\missing.png"], []):
        prepared.write_bytes(earlier_picture)
        program = device.start("ShadowVeil", *arguments)
        device.desktop.window(VEIL)
        assert not prepared.exists()
        close(program)

    assert device.run("ShadowVeil", "-x", "-check").returncode == 0
    assert device.run("ShadowVeil", "-x").returncode == 1
