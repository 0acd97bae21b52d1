"""The helper library's registry image, imported by the system's own tool."""
import struct
from ctypes import c_uint32, c_uint64

import pytest

from harness.layout import PROGRAM_BITS
from harness.registry import EXPAND_SZ, SZ

pytestmark = pytest.mark.device(services=[])

KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Imported"
BINARY, DWORD, MULTI_SZ, DELETE = 3, 4, 7, 900


def wide(text):
    return (text + "\0").encode("utf-16-le")


def test_a_saved_image_imports_to_exactly_its_values(device):
    # The system's own tool, of the system's width, imports it into the 64-bit view.
    library, image, file = device.probe.libhostutil, c_uint64(), r"C:\image.reg"
    device.registry.set(r"HKLM\SOFTWARE\Imported", "stale", "goes", view=64)
    values = {
        'back\\slash "quoted"': (SZ, wide('C:\\dir\\ "between quotes" \\')),
        "two lines": (SZ, wide("first\r\nsecond\nthird")),
        "expanded": (EXPAND_SZ, wide("%SystemRoot%\\x")),
        "several": (MULTI_SZ, wide("a\0b\\c\0")),
        "bytes": (BINARY, bytes([1, 2, 255])),
        "number": (DWORD, struct.pack("<I", 0xDEADBEEF)),
        "@": (DWORD, struct.pack("<I", 1)),
        "stale": (DELETE, b""),
    }
    for name, (kind, data) in values.items():
        assert library.xp_reg_set_value(image, KEY, name, kind, data, len(data)) == 0, name
    assert library.xp_reg_set_value(image, KEY.upper(), "Number", DWORD, struct.pack("<I", 7), 4) == 0
    assert library.xp_reg_create_key(image, KEY + r"\Empty") == 0
    for path, name in [(KEY + "\nx", "a"), (KEY, "line\nbreak"), (None, "a"), (KEY, None)]:
        assert library.xp_reg_set_value(image, path, name, DWORD, b"\0\0\0\0", 4) == -1, (path, name)
    assert library.xp_reg_create_key(image, "two\nlines") == library.xp_reg_create_key(None, KEY) == -1

    assert library.xp_reg_save(image.value, file) == 0
    text = device.path(file).read_bytes().decode("utf-16")
    assert text.startswith("Windows Registry Editor Version 5.00\n\n[" + KEY + "\\Empty]\n\n[" + KEY + "]\n")
    assert '"Number"=dword:00000007\n' in text and "@=dword:00000001\n" in text and '"bytes"=hex:01,02,ff\n' in text
    assert '"expanded"=hex(2):25,00,53,00' in text and '"stale"=-\n' in text and "\r" not in text

    assert device.run("reg", "import", file).returncode == 0
    imported = {name: device.registry.raw(r"HKLM\SOFTWARE\Imported", name, view=64)
                for name in device.registry.values(r"HKLM\SOFTWARE\Imported", view=64)}
    expected = {name if name != "@" else "": value for name, value in values.items() if value[0] != DELETE}
    expected.pop("number"), expected.update(Number=(DWORD, struct.pack("<I", 7)))
    assert imported == expected
    assert device.registry.exists(r"HKLM\SOFTWARE\Imported\Empty", view=64)

    library.xp_reg_free(image.value)
    assert library.xp_reg_save(None, file) == 0 and not device.path(file).exists()
    assert library.xp_reg_save(None, file) == 0
    image = c_uint64()
    library.xp_reg_create_key(image, KEY)
    assert library.xp_reg_save(image.value, r"C:\no\such\folder\x.reg") == -1
    library.xp_reg_free(image.value)


HKLM = -0x7FFFFFFE


def test_texts_come_back_whole_and_terminated(device):
    library, key = device.probe.libhostutil, r"HKLM\SOFTWARE\Texts"
    device.registry.set(key, "bare", "abc".encode("utf-16-le"), kind=SZ)
    device.registry.set(key, "ended", "abc")

    def read(name, room):
        data, size, kind = bytearray(b"?" * room), c_uint32(room), c_uint32()
        result = library.winreg_get_value(HKLM, r"SOFTWARE\Texts", name, kind, data, size)
        return result, kind.value, size.value, bytes(data)

    assert read("bare", 8)[:2] == (0, SZ) and read("bare", 8)[3].startswith("abc\0".encode("utf-16-le"))
    assert read("bare", 6)[0] == read("ended", 6)[0] == 234, "no room for the terminator"
    assert read("ended", 8) == (0, SZ, 8, "abc\0".encode("utf-16-le"))
    assert read("missing", 8)[0] == 2

    wide_only = r"HKLM\SOFTWARE\Wide"
    device.registry.set(wide_only, "x", 1, view=64)
    assert library.winreg_set_value_x32(HKLM, r"SOFTWARE\Wide", "narrow", DWORD, struct.pack("<I", 5), 4) == 2
    assert library.create_regkey_x32(HKLM, r"SOFTWARE\Wide") == 1
    assert library.winreg_set_value_x32(HKLM, r"SOFTWARE\Wide", "narrow", DWORD, struct.pack("<I", 5), 4) == 0
    assert device.registry.get(wide_only, "narrow", view=32) == 5
    assert device.registry.get(wide_only, "narrow", view=64) is None

    device.registry.set(key + r"\a\b", "x", 1)
    assert library.winreg_delete_tree(HKLM, r"SOFTWARE\Texts") == 0 and not device.registry.exists(key)
    assert library.winreg_delete_tree(HKLM, r"SOFTWARE\Texts") == 0, "a missing key"
    assert library.winreg_delete_tree(HKLM, "") != 0 and device.registry.exists(r"HKLM\SOFTWARE\Microsoft")


def test_string_lists_own_their_strings(device):
    library, kernel32 = device.probe.libhostutil, device.probe.kernel32
    heap = kernel32.GetProcessHeap().pointer

    def on_heap(text):
        data = (text + "\0").encode("utf-16-le")
        address = kernel32.HeapAlloc(heap, 0, len(data)).pointer
        device.probe.ntdll.RtlMoveMemory(address, data, len(data))
        return address

    def texts(node):
        found = []
        while node:
            text, node = struct.unpack(device.probe.pointers(2), device.probe.peek(node, 2 * device.probe.bits // 8))
            found.append(device.probe.peek(text, 2 * kernel32.lstrlenW(text)).decode("utf-16-le"))
        return found

    head = library.strlist_append(None, on_heap("One")).pointer
    assert library.strlist_append_new(head, "two").pointer == head
    skipped = on_heap("ONE")
    assert library.strlist_append_unique(head, skipped).pointer == head
    library.strlist_append_unique_new(head, "TWO"), library.strlist_append_unique_new(head, "three")
    assert texts(head) == ["One", "two", "three"]
    library.strlist_free(head)
    assert kernel32.HeapValidate(heap, 0, None)


@pytest.mark.widths
def test_each_form_reaches_its_view_and_the_plain_copy_writes_the_64_bit_one(make_device):
    device = make_device(services=[])
    library, key, number = device.probe.libhostutil, r"SOFTWARE\Forms", struct.pack("<I", 1)
    for form in ("_x32", "_x64", ""):
        device.probe.call("libhostutil", "create_regkey" + form, HKLM, key)
        name = form.strip("_") or "plain"
        assert device.probe.call("libhostutil", "winreg_set_value" + form, HKLM, key, name, DWORD, number, 4) == 0
    assert library.winreg_copy_value(HKLM, key, "plain", HKLM, key, "copied") == 0

    def found_in(view):
        if device.bits == 32:
            return {"x32", "x64", "plain", "copied"}, "a 32-bit Windows has one view"
        # The plain forms use the program's own view, but a plain copy always writes into the 64-bit one.
        names = {"x32"} if view == 32 else {"x64", "copied"}
        return names | ({"plain"} if view == PROGRAM_BITS else set()), f"the {view}-bit view"

    for view in (32, 64):
        names, where = found_in(view)
        assert set(device.registry.values(r"HKLM\SOFTWARE\Forms", view)) == names, where
