"""The helper library's two pipe clients: the control pipes of the services and the message service."""
import pytest

from harness.waiting import wait_until

pytestmark = pytest.mark.device(services=[])

PIPE = r"\\.\pipe\Cwifiprofd"


def test_control_requests_reach_a_control_pipe_server(device):
    send = device.probe.libhostutil.service_pipe_send
    assert send(PIPE, 1, 0) == -1, "no server yet"
    device.start("control_pipe", "Cwifiprofd")
    wait_until(lambda: send(PIPE, 1, 0) != -1, "the control pipe")
    assert [send(PIPE, request, 10_000) for request in range(1, 6)] == [255, 256, 10_000, 258, -1]
    assert send(PIPE, 0, 0) == send(PIPE, 6, 0) == send(None, 1, 0) == -1


def test_the_wire_form_of_a_control_request(device):
    server = device.pipe_double("Cpkgservice", b"42")
    assert device.probe.libhostutil.service_pipe_send(r"\\.\pipe\Cpkgservice", 3, 10_000) == 42
    assert server.requests == [b"257\t10000\t".ljust(1024, b"\0")]
    server.reply = b"no number"
    assert device.probe.libhostutil.service_pipe_send(r"\\.\pipe\Cpkgservice", 6, 0) == -1
    assert device.probe.libhostutil.service_pipe_send(r"\\.\pipe\Cpkgservice", 2, 0) == 0
    assert len(server.requests) == 2


def test_questions_to_the_message_service(device):
    show = device.probe.libhostutil.showMessage
    assert show("-m hello", 0) == -1 and "Could not open pipe. GLE=2" in device.log
    service = device.pipe_double("messenger", "1\0".encode("utf-16-le"))
    assert show("-m hello -mt QUESTION", 1) == 1
    service.reply = "maybe\0".encode("utf-16-le")
    assert show("-m hello", 0) == 0
    assert show("x" * 3000, 0) == 0 and show(None, 0) == -1
    assert [request.decode("utf-16-le") for request in service.requests] == [
        "blocked -m hello -mt QUESTION\0", "-m hello\0", "x" * 2047 + "\0"]
