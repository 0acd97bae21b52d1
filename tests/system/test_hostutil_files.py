"""The helper library's file, process and small system helpers, and what they make of bad input."""
import contextlib
import gzip
import os
from ctypes import c_uint32

import pytest

from harness.probe import DeviceIsDown, Probe, wide_text
from harness.waiting import wait_until

pytestmark = pytest.mark.device(services=[])


def test_removing_a_tree_stops_at_links_and_refuses_no_path(device):
    library = device.probe.libhostutil
    device.write(r"C:\tree\sub\file.txt", "x")
    keep = device.write(r"C:\outside\keep.txt", "kept")
    os.symlink(device.path(r"C:\outside"), device.path(r"C:\tree\link"))
    # Blanks alone would name the current folder, here C:\.
    assert [library.xpRemoveDirectory(path) for path in ("", "   ", None, r"C:\none")] == [0, 0, 0, 0]
    assert device.path(r"C:\tree\sub\file.txt").exists()
    # Wine shows a host's symbolic link as a junction, but cannot remove one: the result stays open here.
    library.xpRemoveDirectory(r"C:\tree")
    assert not device.path(r"C:\tree\sub").exists() and keep.read_text() == "kept"
    assert library.xpRemoveDirectory(r"C:\outside") == 1 and not keep.exists()


def test_a_secure_copy_quotes_its_paths_and_tries_again(device):
    xcopy = device.double("xcopy", exit_code=4)
    assert device.probe.libhostutil.xpSecureCopy(r"C:\a folder\file", r'"D:\to"', 3, 10) == 0
    calls = xcopy.wait_for_calls(3)
    assert all(call.arguments == [r"C:\a folder\file", r"D:\to", "/C", "/Y", "/H", "/I"] for call in calls)
    assert all(f"try#: {tried} ret: 4" in device.log for tried in range(3))
    xcopy.script(exit_code=0)
    assert device.probe.libhostutil.xpSecureCopy(r"C:\a", r"D:\b", 3, 10) == 1 and len(xcopy.calls) == 4


def test_compressing_a_file(device):
    library, target = device.probe.libhostutil, device.write(r"C:\packed.gz", "old")
    assert library.gzipfile(r"C:\none.txt", r"C:\packed.gz") < 0 and target.read_text() == "old"
    content = os.urandom(3000) + b"a" * 100_000
    device.write(r"C:\plain.bin", content)
    assert library.gzipfile(r"C:\plain.bin", r"C:\packed.gz") == 0
    assert gzip.decompress(target.read_bytes()) == content
    assert library.gzipfile(r"C:\plain.bin", r"C:\no\such\folder\x.gz") == -1
    assert library.gzipfile(None, r"C:\packed.gz") < 0 and library.gzipfile(r"C:\plain.bin", None) < 0


def test_processes(device):
    library, program, found = device.probe.libhostutil, device.double("starter", exit_code=3), c_uint32(99)
    assert library.xp_system(None, r"C:\windows\system32\starter.exe a") == 0 and program.wait_for_calls(1)
    assert library.xp_system(None, r"C:\no\such.exe") == 2
    assert library.xpStartProcess(r"C:\no\such.exe", 1, found) == -1 and found.value == 0
    assert library.xp_sysexec_block(r"C:\windows\system32\starter.exe b", 0) == 3
    assert library.xp_sysexec_block(r"C:\no\such.exe", 0) == -1
    assert library.winsys_terminate_process(0x7FFFFFF0) == 0
    assert library.winsys_get_process_by_name("probe.exe") > 0 and library.winsys_get_process_by_name("none.exe") == 0


def test_random_texts_and_heaps(device):
    library, kernel32 = device.probe.libhostutil, device.probe.kernel32
    for length, made in [(11, 10), (33, 32), (1000, 32), (1, 0), (0, None)]:
        text = bytearray(b"?" * max(length, 1))
        library.generateString(text, length)
        if made is None:
            assert text == b"?"
            continue
        word = bytes(text).split(b"\0")[0].decode()
        assert len(word) == made and len(set(word)) == made
        assert set(word) <= set("BCDEFGHIJKLMNOPQRSTUVWXY12345678")
    heap = kernel32.HeapCreate(0, 0, 0).pointer
    block = library.xHeapAlloc(heap, 0, 64, b"file.c", 7).pointer
    assert block and library.xHeapFree(heap, 0, block) and kernel32.HeapValidate(heap, 0, None)
    assert kernel32.HeapDestroy(heap)
    guid = bytearray(78)
    assert library.uuid_generate(guid) == 0 and len(wide_text(guid)) == 38


def test_finding_and_ending_programs(device):
    library = device.probe.libhostutil
    device.double("holder", hold=True)
    device.start("holder")
    wait_until(lambda: library.winsys_get_process_by_name("HOLDER.EXE") > 0, "the holder to run")
    assert library.find_and_terminate_process("holder.exe", 1, 1) == 1, "only a check"
    assert library.winsys_get_process_by_name("holder.exe") > 0
    assert library.find_and_terminate_process("holder.exe", 0, 0) == 0
    wait_until(lambda: library.winsys_get_process_by_name("holder.exe") == 0, "the holder to end")
    assert library.find_and_terminate_process("holder.exe", 0, 1) == 0
    assert library.find_and_terminate_process(None, 0, 0) == -1


@pytest.mark.parametrize("function, arguments", [("winsys_exit_windows", (2 | 4,)), ("winsys_shutdown", (0, 1)),
                                                  ("winsys_hard_reboot", ())])
def test_a_restart_brings_the_device_down(device, function, arguments):
    with contextlib.suppress(DeviceIsDown):  # the session may end before the answer
        Probe(device).call("libhostutil", function, *arguments)
    device.wait_until_down()
