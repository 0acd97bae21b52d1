"""The helper library's scrambler, text conversions and line readers, above all with bad input."""
import pytest

from harness.probe import wide_text

pytestmark = pytest.mark.device(services=[])

INVALID_HANDLE = -1  # as a signed number, in either width


def wide_at(device, address):
    return wide_text(device.probe.peek(address, 2 * device.probe.kernel32.lstrlenW(address))) if address else None


def narrow_at(device, address):
    return device.probe.peek(address, device.probe.kernel32.lstrlenA(address)).decode() if address else None


def test_the_scrambler_and_its_malformed_forms(device):
    library, heap = device.probe.libhostutil, device.probe.kernel32.GetProcessHeap().pointer

    def taken(address, read):
        text = read(device, address)
        if address:
            device.probe.kernel32.HeapFree(heap, 0, address)
        return text

    def scrambled(text):
        return taken(library.ica_encrypt(text).pointer, narrow_at)

    def clear(form):
        return taken(library.ica_decrypt(form).pointer, wide_at)

    form = scrambled("abc")
    assert len(form) == 12 and form.startswith("0004") and clear(form.encode()) == "abc"
    assert scrambled("ä")[:4] == "0003" and clear(scrambled("ä").encode()) == "ä"
    assert taken(library.ica_encrypt_ansi("ä".encode("cp1252")).pointer, narrow_at)[:4] == "0002"
    doubled = scrambled("aa")
    assert doubled[6:8] != doubled[8:10], "equal bytes are chained"
    long_text = "p" * 5000
    assert clear(scrambled(long_text).encode()) == long_text

    for malformed, expected in [(b"12345", ""), (b"000100", ""), (b"ffff0061", None), (b"0009" + b"00" * 4, None),
                                (b"zz", ""), (None, None)]:
        assert clear(malformed) == expected, malformed
    assert clear(b"0004zz" + b"qqqqqq") is not None, "digits are not checked, but nothing is read beyond the text"
    assert [library.hex2byte(digits) for digits in (b"ff", b"0A", b"g1", b"1", None)] == [255, 10, 0, 0, 0]


def test_conversions_cut_and_terminate(device):
    library = device.probe.libhostutil
    output = bytearray(b"?" * 8)
    assert library.utf8ToWideChar("abc".encode(), output, 4) == 4 and wide_text(output) == "abc"
    assert library.utf8ToWideChar("abcdef".encode(), output, 4) == 0 and wide_text(output) == "abc"
    narrow = bytearray(b"?" * 4)
    assert library.wideCharToUtf8("äbc", narrow, 4) == 0 and narrow[3] == 0
    assert library.wideCharToUtf8("äb", narrow, 4) == 4 and narrow == "äb\0".encode()
    assert library.utf8ToWideChar(None, output, 4) == library.wideCharToAnsi("x", None, 4) == 0
    assert library.ansiToWideChar(b"x", output, 0) == 0
    text = bytearray("ä".encode() + b"\0" + b"?" * 6)
    assert library.utf8ToAnsi(text, len(text)) and text.startswith("ä".encode("cp1252") + b"\0")
    path = bytearray(b"%SystemDrive%\\VEMO".ljust(64, b"\0"))
    library.replace_drive_letter(path, len(path))
    assert path.split(b"\0")[0] == b"C:\\VEMO"


def test_over_long_lines_are_cut_not_overrun(device):
    library = device.probe.libhostutil
    device.write(r"C:\lines.txt", b"a" * 600 + b"\nshort\r\n")
    device.write(r"C:\wide.txt", ("\ufeff" + "w" * 700 + "\nnext\n").encode("utf-16-le"))
    line = bytearray(b"?" * 520)
    file = library.xpCreateFile(r"C:\lines.txt", 1)
    assert file != INVALID_HANDLE
    file = file.pointer
    assert library.xpReadLine(file, line) == 1 and bytes(line).split(b"\0")[0] == b"a" * 511 and line[512:] == b"?" * 8
    assert library.xpReadLine(file, line) == 1 and bytes(line).split(b"\0")[0] == b"short\r"
    assert library.xpReadLine(file, line) == 0
    device.probe.kernel32.CloseHandle(file)

    wide_line = bytearray(b"?" * 1040)
    file = library.xpCreateUTF16File(r"C:\wide.txt", 1).pointer
    assert library.xpReadUTF16Line(file, wide_line) == 1 and wide_text(wide_line) == "w" * 511
    assert wide_line[1024:] == b"?" * 16
    assert library.xpReadUTF16Line(file, wide_line) == 1 and wide_text(wide_line) == "next"
    device.probe.kernel32.CloseHandle(file)
    assert library.xpCreateFile(None, 1) == library.xpCreateFile(r"C:\none", 1) == INVALID_HANDLE
