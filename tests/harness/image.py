"""Makes the image that a run's devices are copied from: a cached bare Windows, with this build installed on it."""
import fcntl
import hashlib
import shutil
import socket
import subprocess
import sys
from pathlib import Path

from . import network, prefix
from .device import WINE, WINESERVER, Device
from .layout import BUILD, CACHE, IMAGE, PATHS, PRODUCT, SCRATCH, TEST_FOLDER

# Where the package lies on a device while it is installed or uninstalled.
PACKAGE = r"C:\package"


def name_the_host():
    socket.sethostname(network.HOST_NAME)
    files = {"hosts": f"127.0.0.1 localhost\n{network.ADDRESS} {network.HOST_NAME}\n",
             "resolv.conf": "nameserver 127.0.0.1\n"}
    for name, content in files.items():
        (SCRATCH / name).write_text(content)
        if Path("/etc", name).exists():
            subprocess.run(["mount", "--bind", SCRATCH / name, f"/etc/{name}"], check=True)


def make_bare_windows(target):
    print("==> making the test device's template, once", file=sys.stderr)
    with Device(image=None, boot=False) as device:
        for command in ([WINE, "wineboot", "--init"], [WINESERVER, "-w"]):
            subprocess.run(command, env=device.environment, check=True, stderr=subprocess.DEVNULL)
        prefix.confine(device.prefix)
        (device.prefix / "wineserver").unlink(missing_ok=True)
        (device.prefix / ".update-timestamp").write_text("disable\n")
        unfinished = target.with_suffix(".unfinished")
        shutil.rmtree(unfinished, ignore_errors=True)
        shutil.copytree(device.prefix, unfinished, symlinks=True)
        unfinished.rename(target)


def bare_windows():
    version = subprocess.check_output([WINE, "--version"])
    template = CACHE / f"windows-{hashlib.sha256(version).hexdigest()[:12]}"
    with open(CACHE / "windows.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not template.exists():
            make_bare_windows(template)
    return template


def equip(device):
    """What a test device has beyond Windows and the product."""
    shutil.copytree(BUILD / "testbin", device.path(TEST_FOLDER))
    debugger = {"Debugger": TEST_FOLDER + r"\crash_note.exe %ld %ld", "Auto": "1"}
    device.seed({
        r"Software\Microsoft\Windows NT\CurrentVersion\AeDebug": debugger,
        r"Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug": debugger,
        r"System\VEMO": {"loglevel": 2, "FirmwareVersion": "4.01.100"}})
    prefix.seed_registry(device.prefix, hive="user.reg", keys={
        # There is no window manager, so Wine draws the frames and gives the focus.
        r"Software\Wine\X11 Driver": {"Managed": "N", "Decorated": "N"},
        # Without Arial, Qt would take whichever font of the host comes first.
        r"Software\Wine\Fonts\Replacements": {"Arial": "Tahoma"}})


def add_fonts(device):
    """Without these Wine takes a font of the host, which is far wider than any that Windows would choose."""
    for font in ("tahoma.ttf", "tahomabd.ttf", "marlett.ttf"):
        shutil.copy(Path("/usr/share/wine/fonts", font), device.path(r"C:\windows\Fonts"))
    device.seed({r"Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes":
                 dict.fromkeys(("Helvetia", "MS Shell Dlg", "MS Shell Dlg 2"), "Tahoma")})


def copy_package(device):
    """The staged package, with its scripts beside the product folder."""
    shutil.copytree(BUILD / "stage", device.path(PACKAGE))


def _run_package_script(device, script):
    copy_package(device)
    result = device.run("cmd", "/c", rf"{PACKAGE}\{script}")
    assert result.returncode == 0, f"{script} failed: {result.stdout}{result.stderr}"
    shutil.rmtree(device.path(PACKAGE))


def install(device):
    """As an administrator installs the product: by the package's own script."""
    device.boot()
    _run_package_script(device, "install.cmd")


def uninstall(device):
    """As an administrator uninstalls the product from a running device: by the package's own script."""
    _run_package_script(device, "uninstall.cmd")


def add_outside_programs(device):
    for key, path in PATHS.items():
        ours_but_absent = path.startswith(PRODUCT) and path.endswith(".exe") and not device.path(path).exists()
        if ours_but_absent or key in ("format_com", "netsh_exe", "ipconfig_exe"):
            device.double(key)


def main():
    name_the_host()
    device = Device(image=bare_windows(), windows="windows10", boot=False)
    equip(device)
    add_fonts(device)
    install(device)
    add_outside_programs(device)
    device.shut_down()
    device.path("xplog_txt").unlink(missing_ok=True)
    (device.prefix / "wineserver").unlink(missing_ok=True)
    device.network.close()
    IMAGE.symlink_to(device.prefix)


if __name__ == "__main__":
    main()
