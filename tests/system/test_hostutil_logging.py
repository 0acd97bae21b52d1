"""The helper library's log: its file shared by many processes, its switches and the debug pipe."""
import re
import threading

import pytest

from harness.probe import Probe
from harness.waiting import wait_until

pytestmark = pytest.mark.device(services=[])

SWITCHES = r"HKLM\SYSTEM\VEMO"
TIME = r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d"


def switch(device, loglevel, debug=0):
    device.registry.set(SWITCHES, "loglevel", loglevel)
    device.registry.set(SWITCHES, "VemoDebug", debug)


def test_processes_logging_at_once_leave_whole_lines_behind_one_mark(device):
    writers, lines = 4, 40
    device.path("xplog_txt").unlink(missing_ok=True)
    probes = [Probe(device) for _ in range(writers)]

    def write(number, probe):
        for line in range(lines):
            probe.libhostutil.xplogErr(f"writer{number}", "%s %d", f"{number}:{line}:" + "x" * 700, line)

    threads = [threading.Thread(target=write, args=pair) for pair in enumerate(probes)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    content = device.path("xplog_txt").read_bytes()
    assert content.startswith(b"\xff\xfe") and content.count("\ufeff".encode("utf-16-le")) == 1
    text = content[2:].decode("utf-16-le")
    assert text.endswith("\n") and "\r" not in text
    found = [re.fullmatch(rf"{TIME} writer(\d) ERROR (\d):(\d+):x{{700}} (\d+)", line) for line in text.splitlines()]
    assert all(found), "a line was torn"
    assert sorted((int(m[1]), int(m[3])) for m in found) == [(w, n) for w in range(writers) for n in range(lines)]
    assert all(m[1] == m[2] and m[3] == m[4] for m in found)


def test_the_switches_choose_the_destinations(device):
    library, log = device.probe.libhostutil, device.path("xplog_txt")
    pipe = device.pipe_double("VemoLogonDebug")

    def logged(loglevel, function, *arguments):
        # The double listens anew after each message; a sender that finds it busy would lose its text.
        assert device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\VemoLogonDebug", 10_000)
        switch(device, loglevel, debug=1)
        function(*arguments)

    logged(0, library.xplogErr, "prog", "%s", "nowhere")
    logged(5, library.xplogErr, "prog", "%s", "only the pipe")
    wait_until(lambda: len(pipe.requests) == 1, "the first message")
    logged(2, library.xplogMsgWithLogName, "prog", "without a level", 7)
    wait_until(lambda: len(pipe.requests) == 2, "the second message")
    logged(2, library.xplogWarn, "prog", "%s|%S|%.3s|%%s|%d", "wide", b"narrow", "abcdef", 12)
    wait_until(lambda: len(pipe.requests) == 3, "the third message")
    logged(2, library.xplogInf, "prog", "%s", "y" * 1200)
    wait_until(lambda: len(pipe.requests) == 4, "the fourth message")

    text = log.read_bytes().decode("utf-16")
    assert "nowhere" not in text and "only the pipe" not in text
    assert re.search(rf"^{TIME} prog without a level$", text, re.M)
    assert re.search(rf"^{TIME} prog Warning wide\|narrow\|abc\|%s\|12$", text, re.M)
    assert re.search(rf"^{TIME} prog INFO y{{999}}$", text, re.M)

    messages = [request.decode("utf-16-le") for request in pipe.requests]
    assert re.fullmatch(rf"{TIME}  prog  ERROR  only the pipe \n", messages[0])
    assert re.fullmatch(rf"{TIME}  prog   without a level \n", messages[1])
    assert re.fullmatch(rf"{TIME}  prog  INFO  y{{999}} \n", messages[3])
    assert library.sendDataToLogonDebugPipe(None) == -1


def test_without_a_listener_nothing_fails(device):
    library = device.probe.libhostutil
    switch(device, 2, debug=1)
    assert library.sendDataToLogonDebugPipe("text") == -1
    assert library.xplogErr("prog", "%s", "lost pipe") == 1 and "lost pipe" in device.log
    assert library.xplogErr(None, None) == 1
    assert library.logToLogFile("prog", None, 2) == library.logToEventLog("prog", "text", 9) == -1


def test_a_listener_that_never_reads_holds_no_line_for_long(device):
    duplex, messages = 3, 6
    assert device.probe.kernel32.CreateNamedPipeW(r"\\.\pipe\VemoLogonDebug", duplex, messages, 1, 16, 16, 0, None) != -1
    switch(device, 2, debug=1)
    assert device.probe.libhostutil.sendDataToLogonDebugPipe("x" * 1_000_000) == -1
    assert device.probe.libhostutil.xplogErr("prog", "%s", "after the deaf listener") == 1
    assert "after the deaf listener" in device.log


@pytest.mark.device(services=[], debug="+eventlog")
def test_the_event_log_takes_levels_0_to_3(device):
    library = device.probe.libhostutil
    switch(device, 1)
    library.xplogErr("prog", "%s", "only an event")
    switch(device, 3)
    library.xplogWarn("prog", "%s", "event and line")
    library.xplogMsgWithLogName("prog", "no level, no event", 7)
    wait_until(lambda: "event and line" in device.console, "the second event")
    assert "only an event" in device.console and "only an event" not in device.log
    assert "event and line" in device.log and "no level, no event" in device.log
    assert "no level, no event" not in device.console
    # Wine prints an event at the channel's level that matches its type.
    assert 'err:eventlog:ReportEventW L"only an event"' in device.console
    assert 'warn:eventlog:ReportEventW L"event and line"' in device.console
    assert 'RegisterEventSourceW ((null),L"prog")' in device.console
