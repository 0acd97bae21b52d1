"""notice_box in real windows."""
import pytest

from harness import wait_until

OK, YES, NO = "OK", "&Yes", "&No"
INVALID_IP = "userinterface.message.devicetray.notvalidip_msg"


def answer(device, arguments, button, screenshot=None):
    """The box's title and text, and the exit code after a click on the button."""
    program = device.start("notice_box", *arguments)
    box = device.desktop.window(class_name="#32770")
    texts = box.title, "".join(child.title for child in box.children() if child.class_name == "Static")
    if screenshot:
        wait_until(lambda: len(device.desktop.screenshot(screenshot, box).getcolors(1 << 20)) > 50, "the box's picture")
    box.control(button).click()
    return *texts, program.wait()


@pytest.mark.device(services=[])
def test_the_exit_code_is_the_answer(device):
    for kind, button, code in (("QUESTION", YES, 1), ("QUESTION", NO, 0), ("information", OK, 0), ("FAILURE", OK, 0)):
        arguments = ["-m", "Restart now? Перезапуск", "-t", "A title", "-mt", kind, "-to", "never"]
        assert answer(device, arguments, button, f"notice_box-{kind}") == ("A title", "Restart now? Перезапуск", code)
    assert answer(device, ["-m", "x" * 2000, "-t", "", "-mt", "WARNING", "-to"], OK)[2] == 0


def test_a_time_out_answers_yes(device):
    assert device.exit_code("notice_box", "-m", "text", "-t", "title", "-mt", "WARNING", "-to", "-1") == 1
    assert device.exit_code("notice_box", "-c", INVALID_IP, "-mt", "QUESTION", "-to", "1") == 1


@pytest.mark.device(services=[])
def test_a_box_that_cannot_be_shown_is_logged_and_a_time_out_still_answers(device):
    # Without its explorer the desktop has no display driver, and no window can be made on it, as when the explorer
    # that the first window of a session starts ends at once.
    no_explorer = {"WINEDLLOVERRIDES": device.environment["WINEDLLOVERRIDES"] + ";explorer.exe="}
    for arguments, code in ((["-mt", "QUESTION", "-to", "1"], 1), (["-mt", "WARNING"], 255)):
        assert device.run("notice_box", "-m", "text", "-t", "title", *arguments, env=no_explorer).returncode == code
    assert device.log.count("The box could not be shown") == 2


def test_texts_come_in_the_users_language_or_in_english(device):
    for language, class_path, texts in (("de_DE", INVALID_IP, ("Warnung", "Die IP-Adresse ist ungültig.")),
                                        ("de_DE", "product.version", ("Warning", "Firmware version")),
                                        ("fr_FR", INVALID_IP, ("Warning", "The IP address is not valid."))):
        device.store.set({"userinterface.language": language})
        assert answer(device, ["-c", class_path, "-mt", "WARNING"], OK) == (*texts, 0)


def test_what_cannot_be_shown_ends_without_a_box(device):
    for arguments in ([], ["-h"], ["-M", "text", "-t", "title", "-mt", "WARNING"], ["-c", INVALID_IP, "-mt"]):
        result = device.run("notice_box", *arguments)
        assert (result.returncode, result.stdout[:23]) == (0, "\n Usage: notice_box.exe")
    result = device.run("notice_box", "-c", INVALID_IP, "-mt", "ERROR")
    assert (result.returncode, result.stdout) == (0, "")

    assert device.run("notice_box", "-c", "no.such.text", "-mt", "WARNING").returncode == 255
    assert "notice_box ERROR Can not get value no.such.text from cfgstored!" in device.log
    device.service("cfgstored").stop()
    assert device.run("notice_box", "-c", INVALID_IP, "-mt", "WARNING").returncode == 255
    assert "notice_box ERROR Can not connect to cfgstored!" in device.log
