"""Makes the images that a run's devices are copied from: a cached bare Windows of each width that the build runs on,
with this build installed on it."""
import fcntl
import hashlib
import multiprocessing
import os
import shutil
import socket
import subprocess
import sys
from pathlib import Path

from . import network, prefix
from .device import WINES, WINESERVER, Device
from .layout import BUILD, CACHE, IMAGES, PATHS, PRODUCT, SCRATCH, TEST_FOLDER, WINDOWS_BITS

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


def make_bare_windows(target, bits):
    print(f"==> making the test device's template of a {bits}-bit Windows, once", file=sys.stderr)
    with Device(image=None, boot=False, bits=bits) as device:
        for command in ([device.wine, "wineboot", "--init"], [WINESERVER, "-w"]):
            subprocess.run(command, env=device.environment, check=True, stderr=subprocess.DEVNULL)
        prefix.confine(device.prefix)
        (device.prefix / "wineserver").unlink(missing_ok=True)
        (device.prefix / ".update-timestamp").write_text("disable\n")
        unfinished = target.with_suffix(".unfinished")
        shutil.rmtree(unfinished, ignore_errors=True)
        shutil.copytree(device.prefix, unfinished, symlinks=True)
        unfinished.rename(target)


def bare_windows(bits=64):
    """The cached template. A 64-bit one made without Wine's 32-bit half has no 32-bit system folder, so whether that
    half is there is part of its key, beside Wine's version and the width."""
    version = subprocess.check_output([WINES[64], "--version"])
    halves = " ".join(str(bits) for bits, loader in WINES.items() if Path(loader).exists())
    key = hashlib.sha256(version + f"windows {bits}, loaders {halves}".encode()).hexdigest()[:12]
    template = CACHE / f"windows-{bits}-{key}"
    with open(CACHE / "windows.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not template.exists():
            make_bare_windows(template, bits)
    return template


def equip(device):
    """What a test device has beyond Windows and the product."""
    shutil.copytree(BUILD / "testbin", device.path(TEST_FOLDER))
    debugger = {"Debugger": TEST_FOLDER + r"\crash_note.exe %ld %ld", "Auto": "1"}
    device.seed({r"Software\Microsoft\Windows NT\CurrentVersion\AeDebug": debugger}, view=None)
    device.seed({r"System\VEMO": {"loglevel": 2, "FirmwareVersion": "4.01.100"}})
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
                 dict.fromkeys(("Helvetia", "MS Shell Dlg", "MS Shell Dlg 2"), "Tahoma")}, view=None)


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


def make_image(bits):
    device = Device(image=bare_windows(bits), windows="windows10", boot=False, bits=bits)
    equip(device)
    add_fonts(device)
    install(device)
    add_outside_programs(device)
    device.shut_down()
    device.path("xplog_txt").unlink(missing_ok=True)
    (device.prefix / "wineserver").unlink(missing_ok=True)
    device.network.close()
    IMAGES[bits].symlink_to(device.prefix)


def main():
    name_the_host()
    # Each width in a process of its own, side by side: each enters a network of its own.
    # A run that needs only the 64-bit Windows says so in VEMO_IMAGES.
    widths = [int(bits) for bits in os.environ.get("VEMO_IMAGES", "").split()] or WINDOWS_BITS
    makers = [multiprocessing.Process(target=make_image, args=(bits,)) for bits in widths]
    for maker in makers:
        maker.start()
    for maker in makers:
        maker.join()
    if any(maker.exitcode for maker in makers):
        sys.exit(1)


if __name__ == "__main__":
    main()
