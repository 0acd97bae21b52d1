"""The files of a device: a Wine prefix."""
import os
import shutil
import subprocess
from pathlib import Path, PureWindowsPath

DRIVES = "cdefz"


def clone(source, target):
    """Copies a prefix. The large Windows folder is an overlay where the kernel offers one."""
    windows = "drive_c/windows"
    shutil.copytree(source, target, symlinks=True,
                    ignore=lambda folder, _: ["windows"] if Path(folder) == source / "drive_c" else [])
    upper, work = target.with_suffix(".upper"), target.with_suffix(".work")
    for folder in (upper, work, target / windows):
        folder.mkdir()
    layers = f"lowerdir={source / windows},upperdir={upper},workdir={work}"
    if subprocess.run(["mount", "-t", "overlay", "-o", layers, "overlay", target / windows],
                      capture_output=True).returncode != 0:
        shutil.copytree(source / windows, target / windows, symlinks=True, dirs_exist_ok=True)


def remove(prefix):
    subprocess.run(["umount", "--lazy", prefix / "drive_c/windows"], capture_output=True)
    shutil.rmtree(prefix, ignore_errors=True)


def confine(prefix):
    """Wine maps Z: to the host's root and the user's folders to the home folder; this product deletes things."""
    for link in (prefix / "dosdevices").iterdir():
        link.unlink()
    for drive in DRIVES:
        (prefix / f"drive_{drive}").mkdir(exist_ok=True)
        (prefix / f"dosdevices/{drive}:").symlink_to(f"../drive_{drive}")
    for link in _links_in(prefix / "drive_c/users"):
        link.unlink()
        link.mkdir()


def check_confined(prefix):
    drives = {prefix / f"dosdevices/{drive}:" for drive in DRIVES} | set((prefix / "dosdevices").glob("?:"))
    for link in [*drives, *_links_in(prefix / "drive_c/users")]:
        if not link.is_dir() or not link.resolve().is_relative_to(prefix.resolve()):
            raise RuntimeError(f"the device will not start: {link} is no folder inside it")


def _links_in(folder):
    entries = (Path(parent, name) for parent, folders, files in os.walk(folder) for name in folders + files)
    return [entry for entry in entries if entry.is_symlink()]


def host_path(prefix, windows_path):
    """The host's name for a path of the device. As on Windows, letter case does not matter."""
    drive, *names = PureWindowsPath(windows_path).parts
    if drive[1:2] != ":":
        raise ValueError(f"{windows_path} is neither a path key nor an absolute path")
    path = prefix / f"drive_{drive[0].lower()}"
    for name in names:
        siblings = os.listdir(path) if path.is_dir() else []
        path /= next((sibling for sibling in siblings if sibling.lower() == name.lower()), name)
    return path


def seed_registry(prefix, keys, hive="system.reg"):
    """Sets values, {key: {name: text or number}}, while the device is off. A later entry of a hive wins."""
    def quoted(text):
        return text.replace("\\", "\\\\").replace('"', '\\"')

    with open(prefix / hive, "a") as file:
        for key, values in keys.items():
            file.write(f"\n[{quoted(key)}] 0\n")
            for name, value in values.items():
                data = f"dword:{value:08x}" if isinstance(value, int) else f'"{quoted(value)}"'
                file.write(f'"{quoted(name)}"={data}\n' if name else f"@={data}\n")
