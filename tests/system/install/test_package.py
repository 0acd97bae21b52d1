"""The package's own scripts on a Windows without the product: install, install again, uninstall."""
import pytest

from harness import image
from harness.layout import BUILD, PRODUCT, TEST_FOLDER

SERVICES = ("cfgstored", "rmagent_service", "pkg-service", "wifiprofd", "bootprepd")
FILTER_KEYS = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Authentication\Credential Provider Filters"
FILTER = "{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}"
PROVIDER = "{ABCDEF03-0002-0003-0405-060708090A0B}"
PROVIDER_DLL = r"C:\windows\system32\provider.dll"
SYSTEM, WOW = r"C:\windows\system32", r"C:\windows\syswow64"
# The credential plug-ins of each width, and where they come from in the product's bin folder.
PLUG_INS = {rf"{SYSTEM}\LogonWrap.dll": r"x64\LogonWrap.dll", rf"{SYSTEM}\libhostutil64.dll": "libhostutil64.dll",
            rf"{WOW}\LogonWrap.dll": "LogonWrap.dll", rf"{WOW}\libhostutil.dll": "libhostutil.dll",
            rf"{WOW}\libcfgclient.dll": "libcfgclient.dll"}


@pytest.fixture
def bare(make_device):
    """Windows with the tests' own programs, and the package in a folder of its own."""
    device = make_device(image=image.bare_windows(), boot=False)
    image.equip(device)
    device.boot()
    image.copy_package(device)
    return device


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
    for target, source in PLUG_INS.items():
        assert bare.path(target).read_bytes() == bare.path(rf"{PRODUCT}\bin\{source}").read_bytes(), target
    for folder in (r"D:\data", r"E:\data", "upd_folder", "c_temp_folder"):
        assert bare.path(folder).is_dir(), folder
    log_on(bare)

    for _ in range(2):
        assert run_script(bare, "uninstall.cmd") == (0, f"VEMO {version()} is uninstalled.\n")
    assert installed_services(bare) == []
    assert bare.registry.get(server(PROVIDER), "", view=64) == PROVIDER_DLL
    assert not bare.registry.exists(rf"{FILTER_KEYS}\{FILTER}", view=64)
    assert not bare.registry.exists(server(FILTER), view=64)
    assert not bare.path(rf"{PRODUCT}\Installer\InstallerLog.txt").exists()
    assert not bare.registry.exists(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS")
    assert [target for target in PLUG_INS if bare.path(target).exists()] == []


def test_the_first_failure_stops_the_installation(bare):
    bare.write(r"D:\data", "a file where the folder should be")
    code, output = run_script(bare, "install.cmd")
    assert (code, output.splitlines()[-1]) == (1, "VEMO is not installed: making the data folders failed.")
    assert installed_services(bare) == [] and not bare.registry.exists(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS")
