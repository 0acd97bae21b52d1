"""The helper library's appliance operations and shortcuts."""
import pytest

from harness.probe import wide_text
from harness.registry import EXPAND_SZ, SZ
from harness.write_filter import WriteFilter

pytestmark = pytest.mark.device(services=[])

HKLM = -0x7FFFFFFE
PRODUCT_KEY = r"HKLM\SYSTEM\VEMO"
WINDOWS_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion"
BACKGROUNDS = r"\Windows\System32\oobe\info\backgrounds"


@pytest.mark.parametrize("windows, copied", [("windows7", {"DisableCAD": 1}), ("windows10", {"DisableCAD": 1, "LogonType": 2})])
def test_copies(make_device, windows, copied):
    device = make_device(services=[], windows=windows)
    for name, value in {"DisableCAD": 1, "LogonType": 2, "DefaultUserName": "kiosk"}.items():
        device.registry.set(r"HKLM\SOFTWARE\From", name, value)

    device.probe.libhostutil.appliance_copy_autologon_data(HKLM, r"SOFTWARE\From", HKLM, r"SOFTWARE\To")
    assert r"Cannot copy DefaultUserName to SOFTWARE\To (Code 2)" in device.log, "this one creates no key"
    device.probe.libhostutil.appliance_copy_SAS_data(HKLM, r"SOFTWARE\From", HKLM, r"SOFTWARE\To")
    # The copies read the program's own view and write the 64-bit one, which the logon of a 64-bit Windows reads.
    assert device.registry.values(r"HKLM\SOFTWARE\To", view=64) == copied


def test_flags_and_account(device):
    library = device.probe.libhostutil
    device.registry.set(PRODUCT_KEY, "XenDesktopMode", 2)
    device.registry.set(PRODUCT_KEY, "VdmAppliance", 1)
    assert (library.xenDeskApplianceActive(), library.vdmApplianceActive(), library.isClientDomainJoined()) == (0, 1, 0)
    library.setApplianceAutologonMade()
    assert library.getApplianceAutologonMade() == 1
    library.deleteApplianceAutologonMade()
    assert (library.getApplianceAutologonMade(), library.isXenDeskApplianceSwitching()) == (0, 0)
    device.write("xend_switch_ini")
    assert library.isXenDeskApplianceSwitching() == 1

    def account(kind, password_size=64):
        user, password, computer = bytearray(64), bytearray(64), bytearray(64)
        result = library.applianceGetAutologonData(kind, user, 64, password, password_size, computer, 64)
        return result, *map(wide_text, (user, password, computer))

    device.registry.set(PRODUCT_KEY, "VdmAppLocalUser", "kiosk")
    device.registry.set(PRODUCT_KEY, "VdmAppLocalPwd", "000400610360")
    assert account(1) == (0, "kiosk", "abc", "THINCLIENT")
    assert account(1, password_size=6) == (0, "kiosk", "ab", "THINCLIENT")
    assert account(0) == (1, "", "", "THINCLIENT")
    assert account(2) == (1, "", "", "")
    device.registry.set(PRODUCT_KEY, "VdmAppLocalPwd", "ffff0061")
    assert account(1) == (1, "kiosk", "", "THINCLIENT")


@pytest.mark.widths
def test_logon(make_device):
    # The logon reads its values in the 64-bit view of a 64-bit Windows; a 32-bit Windows has only one.
    device = make_device(services=[])
    library, registry = device.probe.libhostutil, device.registry
    library.applianceDisableAutologon()
    for name in ("AutoAdminLogon", "ForceAutoLogon"):
        winlogon = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
        assert registry.raw(winlogon, name, view=64) == (SZ, b"0\0\0\0")

    sessions = [rf"{WINDOWS_KEY}\Authentication\LogonUI\SessionData\{number}" for number in (1, 2)]
    for session in sessions:
        registry.set(session, "LoggedOnSAMUser", "somebody", view=64)
    library.UpdateLogonUISessionData("anna", "CORP")
    for session in sessions:
        assert registry.values(session, view=64) == {"LoggedOnSAMUser": r"CORP\anna", "LoggedOnUsername": r".\anna"}

    program = device.double("starter")
    registry.set(WINDOWS_KEY + r"\Run", "plain", "starter %SystemDrive%")
    registry.set(WINDOWS_KEY + r"\Run", "expanded", "starter %SystemDrive%", kind=EXPAND_SZ)
    library.applianceStartRunEntries(0)
    assert sorted(call.arguments[0].upper() for call in program.wait_for_calls(2)) == ["%SYSTEMDRIVE%", "C:"]


@pytest.mark.device(windows="embedded7")
def test_logon_background(device):
    library, fbwfmgr = device.probe.libhostutil, WriteFilter(device).command
    assert [(library.applianceGetXResolution(text), library.applianceGetYResolution(text))
            for text in ("1920x1080", "1920X1080", None)] == [(1920, 1080), (0, 0), (0, 0)]
    assert library.applianceCheckResolution(1024, 768, 0, 3) == library.applianceCheckResolution(1024, 0, 4, 0) == 0
    assert library.isApplianceWallpaperAllreadySet(r"C:\none", r"C:\none") == 0
    assert library.setApplianceWallpaperWes7(1920, 1200, 1) == 1
    assert "Can not set the oobe wallpaper for 16:10 relation" in device.log

    for width, height, picture_set, picture in [(1920, 1080, 1, "backgroundDefault16x9.jpg"), (1366, 768, 2, "ApplianceBG_4x3.jpg")]:
        device.write(rf"C:{BACKGROUNDS}\{picture}", picture)
        assert [library.setApplianceWallpaperWes7(width, height, picture_set) for _ in range(2)] == [0, 1]
        assert device.path(rf"C:{BACKGROUNDS}\backgroundDefault.jpg").read_text() == picture
    assert [call.arguments[::2] for call in fbwfmgr.calls] == 2 * [["/commit", BACKGROUNDS + r"\backgroundDefault.jpg"]]


def test_shortcuts(device):
    library, notepad = device.probe.libhostutil, r"%windir%\notepad.exe"
    for mode, show_command in enumerate([1, 7, 3]):
        library.createShortcutExpandEnvVar(notepad, rf"%SystemDrive%\link{mode}.lnk", "%TEMP% x", None, mode)
        link = device.path(rf"C:\link{mode}.lnk").read_bytes()
        assert link[60] == show_command
        assert "%TEMP% x".encode("utf-16-le") in link and r"C:\windows\notepad.exe".encode("utf-16-le") in link

    assert library.create_shortcut(notepad, r"C:\link3.lnk", "", None, 3) == 0
    assert library.createShortcutFullExpandEnvVar(notepad, "", r"C:\link3.lnk", "", 1, "", "", 0, 2) == 0x80070057 - 2**32
    assert not device.path(r"C:\link3.lnk").exists() and "Could not create shortcut!" not in device.log
    assert library.create_shortcut(notepad, r"Q:\link.lnk", "", None, 0) == 0
    assert "Could not create shortcut!" in device.log
    assert [library.deleteShortcutsExpandEnvVar(r"%SystemDrive%\link*.lnk") for _ in range(2)] == [1, 0]
