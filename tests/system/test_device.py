"""The test device itself: what every other test relies on."""
import os
import socket
import subprocess
import sys
from pathlib import Path

import pytest

from harness import Device, network
from harness.probe import DeviceIsDown, Probe
from harness.waiting import wait_until

pytestmark = pytest.mark.device(services=[])


def test_two_devices_listen_on_the_same_port(make_device):
    listeners = []
    for _ in range(2):
        device = make_device(services=[])
        listeners.append((device, socket.create_server(("", 30005))))
    for device, listener in listeners:
        with device.network.as_neighbour(), socket.create_connection((network.ADDRESS, 30005)):
            assert listener.accept()[1][0] == network.NEIGHBOUR


@pytest.mark.device(boot=False)
def test_a_device_that_reaches_the_host_does_not_start(device):
    (device.prefix / "dosdevices/z:").unlink()
    (device.prefix / "dosdevices/z:").symlink_to("/")
    with pytest.raises(RuntimeError, match="will not start"):
        device.boot()


def unreaped_children():
    """This process's children that have ended and were never waited for."""
    found = []
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            state, parent = stat.read_text().rsplit(")", 1)[1].split()[:2]
        except OSError:
            continue
        if state == "Z" and int(parent) == os.getpid():
            found.append(int(stat.parent.name))
    return found


def test_a_removed_device_leaves_no_process_unreaped():
    before = set(unreaped_children())
    with Device(services=[]) as device:
        # Probes that outlive the device, as a pipe double's or a test's own do.
        probes = [device.probe, Probe(device)]
        device.restart()
    assert set(unreaped_children()) - before == set()
    assert probes


def test_a_64_bit_program_has_its_heap_just_above_wines_loader(device):
    """Wine makes room for the shared user data at 0x7ffe0000 only once its loader runs, and a heap that lay there
    would end the program at its start; so the devices' programs run at fixed addresses."""
    mappings = [line.split() for line in Path(f"/proc/{device.probe.companion.host_process_id}/maps").open()]
    loader_end = max(int(fields[0].split("-")[1], 16) for fields in mappings if fields[-1].endswith("/wine64"))
    heap = next(int(fields[0].split("-")[0], 16) for fields in mappings if fields[-1] == "[heap]")
    assert 0 <= heap - loader_end < 1 << 20, hex(heap)


def test_a_crash_is_noted(device):
    with pytest.raises(DeviceIsDown):
        Probe(device).ntdll.RtlMoveMemory(8, 16, 4)
    assert device.crashes == [r"C:\test\probe.exe"]
    device.path(r"C:\test\crashes.txt").unlink()


def test_a_restart_keeps_the_disks_and_loses_the_ram_drive(device):
    kept, lost = device.write(r"E:\kept"), device.write(r"Z:\lost")
    device.registry.set(r"HKLM\Software\Kept", "list", ["a", "b"], view=32)
    reboot, force = 2, 4
    Probe(device).user32.ExitWindowsEx(reboot | force, 0)
    device.wait_until_down()
    device.restart()
    assert kept.exists() and not lost.exists()
    assert device.registry.values(r"HKLM\Software\Wow6432Node\Kept") == {"list": ["a", "b"]}


def test_doubles_record_and_answer(device):
    tasklist = device.double("tasklist", exit_code=[3, 4], output="listed", read_input=True)
    results = [device.run("tasklist", "a b", "ü", input="secret") for _ in range(3)]
    assert [(result.returncode, result.stdout) for result in results] == [(3, "listed"), (4, "listed"), (4, "listed")]
    assert (tasklist.calls[0].arguments, tasklist.calls[0].input) == (["a b", "ü"], b"secret")

    device.pipe_double("echo", reply=bytes.upper)
    assert [device.call_pipe("echo", word) for word in (b"one", b"two")] == [b"ONE", b"TWO"]


@pytest.mark.parametrize("script, result, runs", [
    # Wine's launcher says only this, on its standard output, when it could not start a program at all.
    ("if exist C:\\runs.txt (echo ran) else (echo Application could not be started, or no application associated "
     "with the specified file.& echo ShellExecuteEx failed: File not found.& echo.>C:\\runs.txt& exit /b 1)",
     (0, "ran\n", ""), 1),
    # A script that ran passes on the words of a child that did not start, and its own failure stays as it is.
    (">>C:\\runs.txt echo.& >&2 echo ShellExecuteEx failed: File not found.& echo copying failed.& exit /b 1",
     (1, "copying failed.\n", "ShellExecuteEx failed: File not found.\n"), 1),
], ids=["never-started", "ran-and-failed"])
def test_only_a_program_that_never_started_is_started_again(device, script, result, runs):
    device.write(r"C:\test\script.cmd", f"@echo off\r\n{script}\r\n")
    started = device.run("cmd", "/c", r"C:\test\script.cmd")
    assert (started.returncode, started.stdout, started.stderr) == result
    assert device.path(r"C:\runs.txt").read_text().count("\n") == runs


def test_windows_can_be_driven_and_seen(device):
    notepad = device.start("notepad")
    window = device.desktop.window(class_name="Notepad")
    wait_until(lambda: len(device.desktop.screenshot("notepad", window).getcolors(65536)) > 2, "the window to be painted")
    assert [process.id for process in device.processes("notepad")] == [window.process_id]
    window.close()
    assert notepad.wait() == 0


def test_a_command_beside_a_device_has_wine_and_gives_its_exit_code():
    assert subprocess.run([sys.executable, "-m", "harness.beside", "wine", "cmd", "/c", "exit 7"]).returncode == 7
