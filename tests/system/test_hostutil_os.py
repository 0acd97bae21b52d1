"""The helper library's system, model and tag-file tests, and what its 64-bit build does differently."""
import time

import pytest

from harness.probe import wide_text

VERSION_KEY = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion"
KINDS = ("isOsWes7", "isOsWindows7", "isOsWindows10", "isOsWes7OrWindows7", "isOsWindows7OrAbove")
ON_64_BITS = ("isOsWes7X64", "isOsWindows7X64", "isOsWindows10X64", "IsWow64")


@pytest.mark.widths
@pytest.mark.parametrize("windows, kinds", [
    ("embedded7", (1, 0, 0, 1, 1)),
    ("windows7", (0, 1, 0, 1, 1)),
    ("windows10", (0, 0, 1, 0, 1)),
    ("older", (0, 0, 0, 0, 0)),
])
def test_the_system_kinds(make_device, windows_bits, windows, kinds):
    device = make_device(services=[], windows=windows)
    # Only a 32-bit program on a 64-bit Windows runs under WOW64; a 64-bit Windows has both libraries.
    libraries = {"libhostutil": device.probe.bits == 32 and windows_bits == 64}
    if windows_bits == 64:
        libraries["libhostutil64"] = False
    for library, wow64 in libraries.items():
        expected = (*kinds, *(int(kind and wow64) for kind in kinds[:3]), int(wow64))
        assert tuple(device.probe.call(library, name) for name in KINDS + ON_64_BITS) == expected, library


@pytest.mark.device(services=[])
def test_windows_8_counts_only_in_its_first_version(device):
    registry, library = device.registry, device.probe.libhostutil
    for name in ("CurrentMajorVersionNumber", "CurrentMinorVersionNumber"):
        registry.delete(VERSION_KEY, name)
    registry.set(VERSION_KEY, "EditionID", "Enterprise")
    registry.set(VERSION_KEY, "CurrentVersion", "6.2")
    assert library.isOsWindows7OrAbove() == 1 and library.isOSType(1) == 1
    registry.set(VERSION_KEY, "CurrentVersion", "6.3")
    assert library.isOsWindows7OrAbove() == library.isOSType(4) == library.isOSType(-1) == 0


@pytest.mark.device(services=[])
def test_tag_files_and_models(device):
    library, probe = device.probe.libhostutil, device.probe
    heap = probe.kernel32.GetProcessHeap().pointer

    def value(address):
        text = wide_text(probe.peek(address, 2 * probe.kernel32.lstrlenW(address))) if address else None
        if address:
            assert probe.kernel32.HeapFree(heap, 0, address)
        return text

    device.write(r"C:\facts.ini", "</ProductName>x\n<ProductName>VEMO-Quellan</ProductName>\n<Empty></Empty>\n")
    assert value(library.read_value_from_infofile(r"C:\facts.ini", "ProductName").pointer) == "VEMO-Quellan"
    assert value(library.read_value_from_infofile(r"C:\facts.ini", "Empty").pointer) == ""
    assert value(library.read_value_from_infofile(r"C:\facts.ini", "productname").pointer) is None
    assert (library.isQuellan(r"C:\facts.ini"), library.isSorvik(r"C:\facts.ini")) == (1, 0)
    assert value(library.get_tag_value_infofile("<a>", "</a>", "<a>open")) is None
    assert value(library.get_tag_value_infofile(None, "</a>", "x")) is None and "Error: No valid tag!" in device.log

    device.write(r"C:\empty.ini", "")
    assert library.isQuellan(r"C:\empty.ini") == library.isQuellan(r"C:\none.ini") == 0
    assert "read_value_from_infofile() ERROR File is empty:C:\\empty.ini" in device.log

    device.registry.set(r"HKLM\SYSTEM\VEMO\HWInfo", r"PCI\VEN_1", "PCI bus 2, device 0, function 0")
    found = bytearray(16)
    assert library.getHwLocationParam(r"PCI\VEN_1", "bus", found, 8) == 0 and wide_text(found) == "2"
    assert library.getHwLocationParam(r"PCI\VEN_1", "function", found, 8) == 0 and wide_text(found) == "0"


@pytest.mark.device(services=[])
def test_the_64_bit_build_logs_under_its_own_name(device):
    assert device.probe.libhostutil64.getServiceState("NoSuchService") == -1
    assert " hostutil64 ERROR OpenService NoSuchService failed" in device.log
    assert device.probe.libhostutil64.fbwf_volume_open("C:") == 0


@pytest.mark.device(services=[])
def test_facts_of_the_machine(device):
    library, probe = device.probe.libhostutil, device.probe
    name = library.xpGetHostname().pointer
    assert wide_text(probe.peek(name, 2 * probe.kernel32.lstrlenW(name))).lower() == "thinclient"
    assert library.xpGetMemorySize() != 0
    kind = library.xpGetCPUType()
    module = probe.kernel32.GetModuleHandleW("libhostutil.dll").pointer
    vendor = probe.peek(probe.kernel32.GetProcAddress(module, b"VendorSign").pointer, 13)
    assert vendor[12] == 0 and kind == {b"GenuineIntel": 0, b"AuthenticAMD": 1, b"CentaurHauls": 2}.get(vendor[:12], -1)
    started = time.monotonic()
    assert library.xpwait(1) == 0
    assert time.monotonic() - started >= 1, "it counts seconds"
    assert library.winsys_set_privilege(b"SeShutdownPrivilege") == 0
    assert library.winsys_set_privilege(b"SeNoSuchPrivilege") == -2 and library.winsys_set_privilege(None) != 0
