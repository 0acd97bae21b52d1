"""The helper library's path table, option parser, allocation tracker and translated labels."""
import re
import struct
from ctypes import c_int32, c_uint64

import pytest

from harness.probe import Probe, wide_text

PATHS = r"HKLM\SOFTWARE\VEMO\AGENT\PATHS"


def wide_at(probe, address):
    return wide_text(probe.peek(address, 2 * probe.kernel32.lstrlenW(address))) if address else None


def placed(probe, data):
    """A copy of the bytes in the probe's memory, for arguments that hold pointers."""
    address = probe.kernel32.HeapAlloc(probe.kernel32.GetProcessHeap().pointer, 8, len(data)).pointer
    probe.ntdll.RtlMoveMemory(address, data, len(data))
    return address


@pytest.mark.device(services=[])
def test_the_path_table(device):
    registry = device.registry
    registry.set(PATHS, "long_exe", "v" * 250, view=32)
    registry.set(PATHS, "huge_exe", "h" * 600, view=32)
    registry.set(PATHS, "zz_after", r"C:\after", view=32)
    probe = Probe(device)  # the table is read when the library is loaded
    library, heap = probe.libhostutil, probe.kernel32.GetProcessHeap().pointer

    def look_up(key):
        return wide_at(probe, library.keyvallist_ValueByKey(key).pointer)

    def with_argument(key, text):
        address = library.keyvallist_ValueByKeyArg(key, text).pointer
        value = wide_at(probe, address)
        assert probe.kernel32.HeapFree(heap, 0, address), "the block is the caller's, on the process heap"
        return value

    assert look_up("xplog_txt").lower().endswith("xplog.txt")
    assert look_up("XPLOG_TXT") == look_up("xxx") == look_up(None) == " "
    assert look_up("huge_exe") == " " and look_up("zz_after") == r"C:\after"
    assert with_argument("zz_after", " /s") == r"C:\after /s"
    assert with_argument("long_exe", " /" + "a" * 19) == ("v" * 250 + " /" + "a" * 19)[:259]
    assert with_argument("missing", " /s") == " " and look_up("missing") == " "
    assert device.log.count("Path key missing is not in the path table (asked by probe.exe)") == 1


@pytest.mark.device(services=[])
def test_the_option_parser(device):
    probe = device.probe

    def scan(arguments, letters="ab:c"):
        texts = [placed(probe, (text + "\0").encode("utf-16-le")) for text in ["program", *arguments]]
        argv = placed(probe, struct.pack(probe.pointers(len(texts)), *texts))
        argument, next_index, group, found = c_uint64(), c_int32(), c_uint64(), []
        while True:
            letter = probe.libhostutil.xpgetopt(len(texts), argv, letters, argument, next_index, group)
            found.append((chr(letter) if letter > 0 else letter, wide_at(probe, argument.value)))
            if letter == -1 or len(found) > 10:
                return found

    assert scan(["-ac", "-b", "value", "rest"]) == [("a", None), ("c", None), ("b", "value"), (-1, "rest")]
    assert scan(["-bvalue"]) == [("b", "value"), (-1, None)]
    assert scan(["-b"])[0][0] == "?" and scan(["-x", "rest"])[0][0] == "?" and scan(["-:"])[0][0] == "?"
    assert scan([]) == [(-1, None)]


@pytest.mark.device(services=[])
def test_the_allocation_tracker(device):
    library = device.probe.libhostutil
    first = library.xmalloc(16, b"first.c", 1).pointer
    second = library.xcalloc(2, 8, b"second.c", 2).pointer
    library.xfree(second)
    third = library.xmalloc(32, b"third.c", 3).pointer
    library.report_mem_leak()
    report = device.path(r"C:\leak_info.txt").read_bytes().decode()
    assert report.startswith("Memory Leak Summary\r\n" + "-" * 35 + "\r\n")
    assert re.findall(r"file    : (\S+)\r\nline    : (\d+)", report) == [("first.c", "1"), ("third.c", "3")]
    assert f"size    : 32 bytes" in report and "second.c" not in report
    library.report_mem_leak()
    assert device.path(r"C:\leak_info.txt").read_bytes() == ("Memory Leak Summary\r\n" + "-" * 35 + "\r\n").encode()
    # A record is forgotten once; a block that has none answers the number of records there are.
    fourth, fifth = library.xmalloc(8, b"fourth.c", 4).pointer, library.xmalloc(8, b"fifth.c", 5).pointer
    assert [library.remove_mem_info(block) for block in (first, fourth, fourth, fifth)] == [2, 0, 1, 0]
    for block in (first, third, fourth, fifth, None):
        library.xfree(block)


def test_labels_come_from_the_store(device):
    library, probe = device.probe.libhostutil, device.probe
    assert wide_at(probe, library.getLabel("userinterface.message.cancel", "de_DE", "fallback").pointer) == "Abbrechen"
    assert wide_at(probe, library.getLabel("userinterface.message.cancel", "fr_FR", "fallback").pointer) == "Cancel"
    fallback = placed(probe, "fallback\0".encode("utf-16-le"))
    assert library.getLabel("userinterface.no.such", "de_DE", fallback).pointer == fallback, "the text itself"
    shared = probe.kernel32.GetProcAddress(probe.kernel32.GetModuleHandleW("libhostutil.dll").pointer, b"label\0")
    assert wide_at(probe, shared.pointer) == "", "the shared buffer is emptied at each call"
