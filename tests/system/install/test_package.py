"""The package's own scripts on a Windows without the product: install, install again, uninstall."""
import pytest

from harness import image
from harness.layout import BUILD, PRODUCT, TEST_FOLDER
from harness.recorder import Recorder

SERVICES = ("cfgstored", "rmagent_service", "pkg-service", "wifiprofd", "bootprepd")
FILTER_KEYS = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Authentication\Credential Provider Filters"
FILTER = "{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}"
PROVIDER = "{ABCDEF03-0002-0003-0405-060708090A0B}"
PROVIDER_DLL = r"C:\windows\system32\provider.dll"
SYSTEM, WOW = r"C:\windows\system32", r"C:\windows\syswow64"
ACCESS_STEP = "giving the product's folders their access list"
# The installation writes the path table in the 32-bit view, whichever build it is.
PATH_TABLE = r"HKLM\SOFTWARE\VEMO\AGENT\PATHS"
# The credential plug-ins of each width, and where they come from in the product's bin folder.
PLUG_INS = {rf"{SYSTEM}\LogonWrap.dll": r"x64\LogonWrap.dll", rf"{SYSTEM}\libhostutil64.dll": "libhostutil64.dll",
            rf"{WOW}\LogonWrap.dll": "LogonWrap.dll", rf"{WOW}\libhostutil.dll": "libhostutil.dll",
            rf"{WOW}\libcfgclient.dll": "libcfgclient.dll"}
# A 32-bit Windows has one system folder and no 64-bit logon host, so it gets the 32-bit plug-ins alone.
PLUG_INS_32 = {rf"{SYSTEM}\{name}": name for name in ("LogonWrap.dll", "libhostutil.dll", "libcfgclient.dll")}

pytestmark = pytest.mark.widths


@pytest.fixture
def bare(make_device, windows_bits):
    """Windows with the tests' own programs, and the package in a folder of its own."""
    device = make_device(image=image.bare_windows(windows_bits), boot=False)
    image.equip(device)
    device.boot()
    image.copy_package(device)
    return device


def plug_ins(device):
    return PLUG_INS if device.bits == 64 else PLUG_INS_32


def version():
    cache = (BUILD / "CMakeCache.txt").read_text()
    return cache.split("CMAKE_PROJECT_VERSION:STATIC=", 1)[1].split()[0]


def run_script(device, script):
    result = device.run("cmd", "/c", rf"{image.PACKAGE}\{script}")
    return result.returncode, result.stdout + result.stderr


def server(clsid):
    return rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}\InProcServer32"


def installed_services(device):
    return [name for name in SERVICES if device.registry.exists(rf"HKLM\SYSTEM\CurrentControlSet\Services\{name}")]


def log_on(device):
    """The logon host loads the filter that the installation registered, which wraps the provider and restarts."""
    device.write("sessgate_running_ini")
    device.pipe_double("SessGate", reply=b"0")
    # Under Wine the restart only ends the programs that have a window.
    program = device.start("front_window")
    device.desktop.window(title="front")
    # The logon host has the system's width, and so reads the 64-bit view of a 64-bit Windows.
    host_program = device.program_64("filter_host") if device.bits == 64 else rf"{TEST_FOLDER}\filter_host.exe"
    host = device.run(host_program, device.registry.get(server(FILTER), "", view=64), 1, PROVIDER)
    assert (host.returncode, host.stdout) == (0, "1")
    program.wait()
    device.restart()
    assert device.registry.get(server(PROVIDER), "", view=64) == "LogonWrap.dll"


def test_install_twice_then_uninstall_leaves_no_service_and_no_wrapped_provider(bare):
    bare.registry.set(server(PROVIDER), "", PROVIDER_DLL, view=64)
    installed = f"VEMO {version()} is installed. It starts with the next restart of the device."
    for _ in range(2):
        assert run_script(bare, "install.cmd") == (0, installed + "\n")
        assert installed_services(bare) == list(SERVICES)
    backups = bare.path(rf"{PRODUCT}\Installer\RegKeysBackupGlobal.txt")
    assert not backups.exists(), "the second installation wrote the registry values again"
    for target, source in plug_ins(bare).items():
        assert bare.path(target).read_bytes() == bare.path(rf"{PRODUCT}\bin\{source}").read_bytes(), target
    # Nothing of 64 bits where a 32-bit Windows has no program to load it.
    assert bare.path(rf"{SYSTEM}\libhostutil64.dll").exists() == (bare.bits == 64)
    for folder in (r"D:\data", r"E:\data", "upd_folder", "c_temp_folder"):
        assert bare.path(folder).is_dir(), folder
    assert bare.registry.values(PATH_TABLE, view=32)["xplog_txt"] == r"C:\VEMO\upd\xplog.txt"
    log_on(bare)

    for _ in range(2):
        assert run_script(bare, "uninstall.cmd") == (0, f"VEMO {version()} is uninstalled.\n")
    assert installed_services(bare) == []
    assert bare.registry.get(server(PROVIDER), "", view=64) == PROVIDER_DLL
    assert not bare.registry.exists(rf"{FILTER_KEYS}\{FILTER}", view=64)
    assert not bare.registry.exists(server(FILTER), view=64)
    assert not bare.path(rf"{PRODUCT}\Installer\InstallerLog.txt").exists()
    # The values go; the emptied key may stay, as after any taking back of the installation's values.
    assert bare.registry.values(PATH_TABLE, view=32) == {}
    assert [target for target in plug_ins(bare) if bare.path(target).exists()] == []


def test_uninstalling_keeps_the_wrapper_while_a_provider_still_uses_it(bare):
    assert run_script(bare, "install.cmd")[0] == 0
    # As the logon filter leaves a provider that it wrapped, beside one whose class has left the system since.
    saved = r"HKLM\SYSTEM\VEMO\CredentialProviders"
    bare.registry.set(saved, "{00000000-0000-0000-0000-000000000001}", PROVIDER_DLL, view=64)
    bare.registry.set(saved, PROVIDER, PROVIDER_DLL, view=64)
    bare.registry.set(server(PROVIDER), "", "LogonWrap.dll", view=64)
    with bare.registry.changes_refused(server(PROVIDER), view=64):
        code, output = run_script(bare, "uninstall.cmd")
    assert code == 1
    assert f"The credential provider {PROVIDER} still uses LogonWrap.dll, which therefore stays." in output
    assert output.splitlines()[-1] == ("VEMO is not wholly uninstalled: giving the wrapped credential providers "
                                       "their own libraries back (RegSeed -uc) failed.")
    assert [target for target in plug_ins(bare) if not bare.path(target).exists()] == []


def test_the_first_failure_stops_the_installation(bare):
    bare.write(r"D:\data", "a file where the folder should be")
    code, output = run_script(bare, "install.cmd")
    assert (code, output.splitlines()[-1]) == (1, f"VEMO is not installed: {ACCESS_STEP} failed.")
    assert installed_services(bare) == [] and not bare.registry.exists(PATH_TABLE, view=32)


def record_icacls(device):
    # The recorder takes the tool's place in each system folder. Wine runs its own tool unless told to run the file.
    icacls = Recorder(device, rf"{SYSTEM}\icacls.exe")
    device.registry.set(r"HKCU\Software\Wine\DllOverrides", "icacls.exe", "native")
    return icacls


def test_the_folders_get_an_access_list_of_their_own_and_one_that_leads_elsewhere_stops_the_installation(bare):
    icacls = record_icacls(bare)
    # As a user may have made it before the installation, and kept for its own.
    bare.path(rf"{PRODUCT}\bin\own").mkdir(parents=True)
    assert run_script(bare, "install.cmd")[0] == 0
    calls = [call.arguments for call in icacls.calls]
    protected = ["/inheritance:r", "/grant:r", "*S-1-5-18:(OI)(CI)F", "*S-1-5-32-544:(OI)(CI)F",
                 "*S-1-5-32-545:(OI)(CI)RX", "/q"]
    for folder in (PRODUCT, r"D:\data", r"E:\data", r"C:\wfs"):
        # The entries that a user gave the folder go before the list is granted.
        assert [call for call in calls if call[0] == folder] == [
            [folder, "/setowner", "*S-1-5-32-544", "/q"], [folder, "/reset", "/q"], [folder, *protected]]
        assert bare.path(folder).is_dir()
    # Then all that lies below it is the administrators' and takes the folder's list, links as themselves.
    below = rf"{PRODUCT}\*"
    taken = [[below, "/setowner", "*S-1-5-32-544", "/t", "/c", "/l", "/q"], [below, "/reset", "/t", "/c", "/l", "/q"]]
    assert [call for call in calls if call[0] == below] == taken
    assert calls.index(taken[0]) == calls.index([PRODUCT, *protected]) + 1
    assert calls[-1] == [r"C:\VEMO\upd\xplog.txt", "/grant", "*S-1-5-32-545:(R,AD)", "/q"]

    elsewhere = bare.path(r"C:\elsewhere")
    elsewhere.mkdir()
    bare.path(r"C:\wfs").rmdir()
    bare.path(r"C:\wfs").symlink_to(elsewhere)
    code, output = run_script(bare, "install.cmd")
    assert (code, output.splitlines()[-1]) == (1, f"VEMO is not installed: {ACCESS_STEP} failed.")
    assert [call for call in icacls.calls[len(calls):] if call.arguments[0] == r"C:\wfs"] == [], "the link only"


@pytest.mark.parametrize("early", [True, False], ids=["before", "during"])
def test_a_link_below_the_product_folder_stops_the_installation_before_anything_is_copied(bare, early):
    icacls = record_icacls(bare)
    own, elsewhere = bare.path(rf"{PRODUCT}\bin\own"), bare.path(r"C:\elsewhere")
    own.mkdir(parents=True)
    elsewhere.mkdir()
    link = own / "deep" / "link"
    link.parent.mkdir()
    if early:
        link.symlink_to(elsewhere)
    else:
        # A user's swap while the installation gives the folders their lists.
        icacls.script(hold=True)
    installing = bare.start("cmd", "/c", rf"{image.PACKAGE}\install.cmd")
    if not early:
        icacls.wait_for_calls(1)
        link.symlink_to(elsewhere)
        icacls.release()
    assert installing.wait() == 1
    assert installing.stderr.splitlines()[-1] == f"VEMO is not installed: {ACCESS_STEP} failed."
    assert not bare.path(rf"{PRODUCT}\bin\cfgstored.exe").exists() and list(elsewhere.iterdir()) == []
