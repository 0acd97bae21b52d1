"""Every function of the helper library, given null pointers and zeros, fails or does nothing; none crashes."""
import pytest

from harness import pe
from harness.layout import PRODUCT
from harness.probe import DeviceIsDown, Probe

pytestmark = pytest.mark.device(services=[])

# What ends the process or the session.
LEFT_OUT = {"ErrorExit", "winsys_shutdown", "winsys_exit_windows", "winsys_hard_shutdown", "winsys_hard_reboot"}
VARIABLES = {"regItem", "fnIsWow64Process", "hostname", "MaxEAX", "VendorSign", "serviceName", "label"}


@pytest.mark.parametrize("library", ["libhostutil", "libhostutil64"])
def test_null_arguments_never_crash(device, library):
    exports = pe.read(device.path(rf"{PRODUCT}\bin\{library}.dll")).exports - VARIABLES - LEFT_OUT
    probe, crashed = Probe(device), []
    for name in sorted(exports):
        try:
            probe.call(library, name, 0, 0, 0, 0, 0, 0, 0, 0)
        except DeviceIsDown:
            crashed.append(name)
            probe = Probe(device)
    assert not crashed
    assert len(exports) > (300 if library == "libhostutil" else 200)


LONG = "a" * 70_000
LONG_PATH = "C:\\" + "d" * 5000
OVER_LONG = [  # function, arguments, the failure result
    ("xpFileExists", (LONG_PATH,), 0),
    ("xpRemoveDirectory", (LONG_PATH,), 0),
    ("createDirectoryExpandEnvVar", (LONG,), 0),
    ("xpDeleteFilesRegEx", (LONG_PATH + "\\*",), 0),
    ("create_regkey", (-0x7FFFFFFE, "SOFTWARE\\" + LONG), 0),
    ("winreg_key_exists", (-0x7FFFFFFE, "SOFTWARE\\" + LONG), 0),
    ("read_value_from_infofile", (LONG_PATH, "ProductName"), 0),
    ("getVemoConfigPath", (LONG,), 0),
    ("isQuellan", (LONG_PATH,), 0),
    ("ica_encrypt", (LONG,), 0),
    ("ica_encrypt_ansi", (LONG.encode(),), 0),
    ("service_pipe_send", ("\\\\.\\pipe\\" + LONG, 1, 0), -1),
    ("winsys_get_process_by_name", (LONG,), 0),
    ("find_and_terminate_process", (LONG, 0, 1), 0),
    ("xp_sysexec_block", (LONG, 0), -1),
]


def test_over_long_texts_give_the_failure_result(device):
    library, probe = device.probe.libhostutil, device.probe
    for name, arguments, failure in OVER_LONG:
        assert probe.call("libhostutil", name, *arguments) == failure, name
    address = library.keyvallist_ValueByKeyArg("xplog_txt", LONG).pointer
    assert probe.kernel32.lstrlenW(address) == 259
    text = bytearray(("ä" * 4000).encode() + b"\0")
    assert library.utf8ToAnsi(text, len(text)) == 0 and text == ("ä" * 4000).encode() + b"\0", "beyond its buffer"
    drive = bytearray(b"%SystemDrive%" + b"x" * 600 + b"\0")
    library.replace_drive_letter(drive, len(drive))
    assert drive.split(b"\0")[0] == b"C:" + b"x" * 600
