"""pkg-service through the three boots of an update, against the write-filter double and a recorder as pkg-fetch."""
import pytest

from harness import wait_until
from harness.write_filter import WriteFilter
from system.logon.test_logon_start import launch, text as channel_text

# A password with ":", "/" and "@", the last two percent-encoded, and an "@" in the path.
URL, SECRET = "ftp://updater:s3cr:e%2Ft%40@192.0.2.1/updates@2/thin client", "s3cr:e/t@"
WITHOUT_SECRET = "ftp://updater:@192.0.2.1/updates@2/thin client"
NOTICE = "-c userinterface.message.rebootonchanges -mt INFORMATION"


def start_worker(device):
    device.service("pkg-service").start()
    assert device.call_pipe("Cpkgservice", b"255\t") == b"0"


def request(device, url):
    assert device.call_pipe("pkg-service", url) is None


def end_worker(device):
    """Waits for a worker that carries an update to end by itself."""
    assert device.call_pipe("Cpkgservice", b"257\t60000\t") == b"0"


def text(device, key):
    path = device.path(key)
    return path.read_text() if path.exists() else None


@pytest.mark.parametrize("windows", ["windows10", "windows7"])
def test_an_update_goes_through_its_three_boots(make_device, windows):
    device = make_device(windows=windows)
    write_filter = WriteFilter(device, on=True)
    fetch = device.double("pkg-fetch_exe", exit_code=[0, 1, 1], read_input=True)
    messenger = device.pipe_double("messenger")

    start_worker(device)
    request(device, URL.encode() + b"\0")
    device.wait_until_down()
    ini = text(device, "update_ini")
    assert ini.startswith(f'url="{WITHOUT_SECRET}"\npw="') and ini.endswith('"\newf="1"\n') and SECRET not in ini
    # Wine keeps the access list as the file's modes: one for administrators and SYSTEM alone leaves none to others.
    assert device.path("update_ini").stat().st_mode & 0o007 == 0
    assert text(device, "update_message") == "" and text(device, "fbwf_disabled_ini") == 'wf="1"\n'
    assert write_filter.switches == ["disable"] and not write_filter.on_at_next_boot
    assert [call.arguments for call in write_filter.command.calls] == [["/commit", "c:", r"\VEMO\upd\update.ini"]]
    assert NOTICE.encode("utf-16-le") in b"".join(messenger.requests)

    device.write("port_ini", "50000\n")
    device.restart()
    start_worker(device)
    device.wait_until_down()
    assert [call.arguments for call in fetch.calls] == [["-c", "-p", WITHOUT_SECRET]] * 2 + [["-p", WITHOUT_SECRET]]
    assert {call.input for call in fetch.calls} == {SECRET.encode() + b"\n"}
    assert text(device, "upd_finish_ini") == "1"
    assert text(device, "update_message") is text(device, "port_ini") is None

    # The logon waits at the splash for the last boot's restart, on every system.
    device.restart()
    launch(device)
    assert channel_text(device, "systemmessage") == channel_text(device, "msg_partial_update_complete") != ""
    start_worker(device)
    device.wait_until_down()
    assert write_filter.switches == ["disable", "enable"] and write_filter.on_at_next_boot
    for key in ("update_ini", "upd_finish_ini", "fbwf_disabled_ini", "update_message"):
        assert text(device, key) is None, key
    for secret in (SECRET, "s3cr:e%2Ft"):
        assert secret not in device.log + "".join(call.command_line for call in device.calls)


def test_a_filter_that_was_off_stays_off(device):
    write_filter = WriteFilter(device, on=False)
    device.double("pkg-fetch_exe", exit_code=[1, 2])
    start_worker(device)
    request(device, b"http://192.0.2.1/updates")
    device.wait_until_down()
    assert text(device, "update_ini") == 'url="http://192.0.2.1/updates"\newf="0"\n'
    assert text(device, "fbwf_disabled_ini") is None and write_filter.command.calls == []

    for _ in range(2):
        device.restart()
        start_worker(device)
        device.wait_until_down()
        assert write_filter.switches == []
    assert text(device, "upd_finish_ini") is text(device, "update_ini") is None


def test_an_interrupted_update_keeps_its_files_for_the_next_boot(device):
    device.write("update_ini", 'url="http://192.0.2.1/u"\newf="1"\n')
    device.write("update_message")
    fetch = device.double("pkg-fetch_exe", exit_code=[1, 3])
    start_worker(device)
    device.wait_for_log("Warning: update interrupted")
    # The process starts no second run: the next boot repeats the update.
    assert device.call_pipe("Cpkgservice", b"255\t") == b"0"
    end_worker(device)
    assert [call.arguments for call in fetch.calls] == [["-c", "http://192.0.2.1/u"], ["http://192.0.2.1/u"]]
    assert "Warning: update interrupted: http://192.0.2.1/u" in device.log
    assert text(device, "update_message") == "" and text(device, "upd_finish_ini") is None
    assert not device.went_down


@pytest.mark.parametrize("note, ours", [('wf="1"\n', True), ("enable", False), ("disable", False)])
def test_a_last_boot_cut_short_still_switches_the_filter_on(device, note, ours):
    # The last boot had taken the request back when it ended: only the note of the switched-off filter is left. The
    # appliance switch keeps its own note, "enable" or "disable", in the same file: that one stays as it is.
    write_filter = WriteFilter(device, on=False)
    device.write("fbwf_disabled_ini", note)
    start_worker(device)
    wait_until(lambda: device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\pkg-service", 0), "the request pipe")
    if ours:
        assert text(device, "fbwf_disabled_ini") is None
        assert write_filter.switches == ["enable"] and write_filter.on_at_next_boot
    else:
        assert text(device, "fbwf_disabled_ini") == note
        assert write_filter.switches == [] and not write_filter.on_at_next_boot
    # The worker then waits for the next update.
    assert device.call_pipe("Cpkgservice", b"257\t10000\t") == b"0"
    assert not device.went_down


def request_pipe_served(device):
    return device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\pkg-service", 0)


def test_a_request_cut_before_its_file_was_whole_lets_the_logon_go_on(device):
    # The logon of the boot after such a cut waits at the splash for the update that the marker announces: the
    # service's first start of that boot takes the marker away and restarts.
    device.write("update_message")
    start_worker(device)
    device.wait_until_down()
    assert text(device, "update_message") is None

    # Started again later in a session, the service only takes the marker away: no logon waits for it then.
    device.restart()
    start_worker(device)
    wait_until(lambda: request_pipe_served(device), "the request pipe")
    device.service("pkg-service").kill()
    device.write("update_message")
    start_worker(device)
    wait_until(lambda: text(device, "update_message") is None, "the marker to go")
    wait_until(lambda: request_pipe_served(device), "the request pipe")
    assert not device.went_down


def pipe_access(device, name):
    """The access list of a pipe, in SDDL."""
    kernel32, advapi32 = device.probe.kernel32, device.probe.advapi32
    read_control, open_existing, kernel_object, dacl = 0x20000, 3, 6, 4
    handle = kernel32.CreateFileW(rf"\\.\pipe\{name}", read_control, 0, None, open_existing, 0, None).pointer
    descriptor, text = bytearray(8), bytearray(8)
    assert advapi32.GetSecurityInfo(handle, kernel_object, dacl, None, None, None, None, descriptor) == 0
    assert advapi32.ConvertSecurityDescriptorToStringSecurityDescriptorW(
        int.from_bytes(descriptor, "little"), 1, dacl, text, None)
    kernel32.CloseHandle(handle)
    return device.probe.peek(int.from_bytes(text, "little"), 256).decode("utf-16-le").split("\0")[0]


def test_the_control_pipe_starts_and_stops_one_worker(device):
    WriteFilter(device, on=True)
    device.service("pkg-service").start()
    for message, reply in ((b"255\t", b"0"), (b"255\t", b"0"), (b"258\t", None), (b"257\t", None),
                           (b"257\t10000\t", b"0"), (b"256\t", b"0"), (b"257\t10\t", b"0")):
        assert device.call_pipe("Cpkgservice", message) == reply, message
    # The worker is gone with its pipe; a new one serves it again.
    assert device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\pkg-service", 0) == 0
    assert device.call_pipe("Cpkgservice", b"255\t") == b"0"
    wait_until(lambda: device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\pkg-service", 0), "the request pipe")
    access = pipe_access(device, "pkg-service")
    assert access.startswith("D:P") and "SY)" in access and "BA)" in access and "WD)" not in access, access
    request(device, b"\0http://192.0.2.1/ignored")
    # Neither a second line in update.ini nor a URL cut to what fits: both would lead the update elsewhere.
    refused = (b"http://192.0.2.1/x\r\nurl=\"http://elsewhere/\"", b"http://192.0.2.1/" + b"a" * 1007,
               b"http://192.0.2.1/" + b"a" * 2000)
    for number, message in enumerate(refused, 1):
        request(device, message)
        wait_until(lambda number=number: device.log.count("Error: cannot save the update request") == number,
                   "the refusal")
    assert text(device, "update_message") is text(device, "update_ini") is None
    assert not device.went_down
    device.service("pkg-service").control(1)
    device.service("pkg-service").wait_for("stopped")


def test_a_request_that_cannot_be_read_is_taken_back(device):
    write_filter = WriteFilter(device, on=False)
    device.write("update_ini", 'ewf="1"\n')
    device.write("update_message")
    device.write("fbwf_disabled_ini", 'wf="1"\n')
    fetch = device.double("pkg-fetch_exe")
    start_worker(device)
    end_worker(device)
    assert "Error: cannot read the update request: 11" in device.log
    # Otherwise every later logon would wait for an update that never comes, with the filter off.
    for key in ("update_ini", "update_message", "fbwf_disabled_ini"):
        assert text(device, key) is None, key
    assert write_filter.switches == ["enable"] and fetch.calls == [] and not device.went_down
