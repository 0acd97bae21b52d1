"""shortcuts: the setup launcher's links for the user who runs it, and their removal from every profile."""
import shutil

import pytest

from harness import PATHS

pytestmark = pytest.mark.device(services=[])

PROFILES = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"
DESKTOP = r"Desktop\VEMO Setup.lnk"
START_MENU = r"AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Fleetkeeper W7"
HELP = ("-v print version\n-h print this help\n-create creates setuppanel desktop shortcut for current user\n"
        "-deleteall deletes all setuppanel desktop shortcuts\n")


def shortcuts(device, *arguments, **options):
    """What it printed, which is UTF-16."""
    program = device.run("shortcuts", *arguments, **options)
    assert program.returncode == 0
    return program.output_bytes.decode("utf-16-le").replace("\r\n", "\n")


def own_profile(device):
    output = shortcuts(device, "-create")
    return next(line for line in output.splitlines() if line.startswith("User profile directory: ")).split(": ", 1)[1]


@pytest.mark.parametrize("arguments, output", [
    ([], "argc: 1\nargv[1]: (null)\n" + HELP),
    (["-help"], "argc: 2\nargv[1]: -help\n" + HELP),
    (["-h"], "argc: 2\nargv[1]: -h\n"),
    (["-v", "more"], "argc: 3\nargv[1]: -v\nVersion 1.0\n"),
    (["-Create"], "argc: 2\nargv[1]: -Create\n"),
    (["-Łódź"], "argc: 2\nargv[1]: -Łódź\n"),
], ids=["none", "-help", "-h", "-v", "-Create", "letters-beyond-ascii"])
def test_what_it_prints(device, arguments, output):
    assert shortcuts(device, *arguments) == output


def test_create_links_the_launcher_on_the_desktop_and_in_the_start_menu(device):
    profile = own_profile(device)
    assert shortcuts(device, "-create") == \
        f"argc: 2\nargv[1]: -create\ncreate\nUser profile directory: {profile}\nUser profile directory: {profile}\n"
    launcher = PATHS["panellaunch_exe"].encode("utf-16-le")
    for link in (DESKTOP, rf"{START_MENU}\VEMO Setup.lnk"):
        assert launcher in device.path(rf"{profile}\{link}").read_bytes()


def test_a_link_that_cannot_be_saved_is_reported(device):
    profile = own_profile(device)
    desktop = device.path(rf"{profile}\Desktop")
    shutil.rmtree(desktop)
    desktop.write_bytes(b"")  # a file where the folder should be

    output = shortcuts(device, "-create")
    assert "Error. Setup Session: Cannot create link file for user on desktop (Code " in output
    assert "startmenu" not in output and device.path(rf"{profile}\{START_MENU}\VEMO Setup.lnk").exists()


def test_deleteall_clears_every_profile_but_the_service_accounts(device):
    profile = own_profile(device)
    others = [r"C:\users\operator two", r"C:\windows\system32\config\systemprofile"]
    for number, folder in enumerate(others):
        device.registry.set(rf"{PROFILES}\S-1-5-21-9-{number}", "ProfileImagePath", folder)
        for link in (DESKTOP, rf"{START_MENU}\VEMO Setup.lnk"):
            device.write(rf"{folder}\{link}", b"link")
    kept = device.write(rf"{others[0]}\{START_MENU}\notes.txt", b"mine")
    own_sid = next(name for name in device.registry.subkeys("HKU") if name.startswith("S-1-5-21"))
    device.registry.set(rf"{PROFILES}\{own_sid}", "ProfileImagePath", profile)

    assert shortcuts(device, "-deleteall") == "argc: 2\nargv[1]: -deleteall\ndelete\n"
    assert not device.path(rf"{profile}\{DESKTOP}").exists()
    assert not device.path(rf"{profile}\{START_MENU}").exists()
    assert not device.path(rf"{others[0]}\{DESKTOP}").exists()
    assert [entry.name for entry in kept.parent.iterdir()] == ["notes.txt"]
    assert device.path(rf"{others[1]}\{DESKTOP}").exists()
    assert device.path(rf"{others[1]}\{START_MENU}\VEMO Setup.lnk").exists()


def test_nothing_happens_without_the_launcher(device):
    profile = own_profile(device)
    device.path("panellaunch_exe").unlink()
    assert shortcuts(device, "-deleteall") == "argc: 2\nargv[1]: -deleteall\n"
    assert device.path(rf"{profile}\{DESKTOP}").exists()
    device.path(rf"{profile}\{DESKTOP}").unlink()
    assert shortcuts(device, "-create") == "argc: 2\nargv[1]: -create\n"
    assert not device.path(rf"{profile}\{DESKTOP}").exists()


