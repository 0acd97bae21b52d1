"""The agent service: discovery, the hand-off to its workers, and one command on each port."""
import socket
import struct

import pytest

from harness import wait_until
from harness.layout import SYSTEM32

from harness.management_server import (AGENT_PORT, ManagementServer, discover, local_command, parse, tree,
                                       wait_for_agent)
from harness.network import ADDRESS

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])

NETWORK = r"HKLM\SOFTWARE\VEMO\AGENT\NETWORK"
MAC = "02005E10000A"



@pytest.mark.widths
def test_scan_is_answered_with_the_identity(agent):
    answer = discover(agent, b"<VEMO_SCAN>")
    info = parse(answer)[0].child("agentinfo").entries
    assert answer.startswith("<vlist><agentinfo>hwaddr=<") and answer.endswith("agentversion=<5></agentinfo></vlist>")
    assert list(info) == ["hwaddr", "productname", "firmwareversion", "name", "ip", "productid", "firmwaretype",
                          "sslcert", "agentversion"]
    assert info["ip"] == "" and info["sslcert"] == "false"
    # The installation makes the device the agent product, whose id names the width of its Windows.
    assert info["productid"] == f"OPX-W10 {64 if agent.wow64 else 32}bit"


@pytest.mark.parametrize("datagram, answered", [
    (b"<vemo_online>", True),
    (b"<vemo_online>hwaddr=<000000000000>", False),
    (b"<something_else>", False),
    (b"<vemo_scan>" + b"x" * 100, False),
])
def test_online_check(agent, datagram, answered):
    answer = discover(agent, datagram, timeout=5)
    assert (answer == "<OK>") if answered else answer is None


@pytest.mark.early
def test_a_flood_of_scans_keeps_a_few_replies_and_one_picker(agent):
    picker = agent.double("mgmtnicpick_exe", hold=True)
    before = len(picker.calls)
    with agent.network.as_neighbour():
        flood = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    with flood:
        for _ in range(40):
            flood.sendto(b"<vemo_scan>", (ADDRESS, AGENT_PORT))
        agent.wait_for_log("Discovery busy: ")
        picker.wait_for_calls(before + 1)
        picker.release()
        flood.settimeout(60)
        answers = [flood.recv(65536) for _ in range(4)]
    assert all(answer.startswith(b"<vlist><agentinfo>") for answer in answers)
    # All four replies are done: the three that waited took what the one picker found.
    assert len(picker.calls) == before + 1
    assert agent.log.count("Discovery busy: ") == 1, "a note at most once a minute"
    # The threads are free again.
    wait_until(lambda: discover(agent, timeout=5), "a scan to be answered again")
    # What was dropped after the first note is said once its minute is over, though the flood has stopped.
    wait_until(lambda: agent.log.count("Discovery busy: ") == 2, "the second note", timeout=90)


def test_a_picker_that_hangs_is_ended_and_holds_up_no_later_scan(agent):
    agent.double("mgmtnicpick_exe", hold=True)
    for _ in range(2):
        assert discover(agent, timeout=60)
    assert agent.log.count("MgmtNicPick did not end within 20 s and was ended") == 2


@pytest.mark.parametrize("address, datagram, answered", [
    (MAC, b"<vemo_online>hwaddr=<%b>" % MAC.lower().encode(), True),
    (MAC, b"<vemo_online>hwaddr=<000000000000>", False),
    (MAC, b"<vemo_online>", True),
    ("", b"<vemo_online>hwaddr=<>", False),
    ("", b"<vemo_online>hwaddr=<000000000000>", False),
    ("", b"<vemo_online>", True),
])
@pytest.mark.device(boot=False)
def test_online_check_by_address(device, address, datagram, answered):
    # In the view of the agent's own width, where the adapter picker writes them too. The real picker would find
    # the device's adapter, so the one in its place writes nothing: a device without an address stays without one.
    device.seed({NETWORK.removeprefix("HKLM\\"): {"localdevice": address, "krt_agent_mac": address}})
    picker = device.double("mgmtnicpick_exe")
    device.boot()
    agent = wait_for_agent(device)
    answer = discover(agent, datagram, timeout=5)
    assert (answer == "<OK>") if answered else answer is None
    assert bool(picker.calls) == (address == ""), "only a device without a chosen address asks the picker"
    assert device.registry.get(NETWORK, "krt_agent_mac") == address


def test_hello_and_a_command_without_leg(agent):
    server = ManagementServer(agent)
    reply = server.command("send_state")
    assert reply.hello == "<connectionstate><response>value=<OK></response>" \
                          "<protocolversion>value=<5></protocolversion></connectionstate>"
    assert reply.raw == "<commandreply><response></response></commandreply>"


@pytest.mark.parametrize("command, response", [
    (tree({"command.action": "send_state"}), "ERROR: Authorization failed"),
    (tree({"command.cmdid": "1"}), "ERROR: Command not found"),
    (tree({"command.action": "no_such_thing", "command.cmdid": ""}), "ERROR: Command not supported"),
    (tree({"command.action": "UPDATE_FIRMWARE", "command.cmdid": ""}), "Warning: Command not supported"),
])
def test_refused_commands(agent, command, response):
    assert ManagementServer(agent, trust=False).send(command).response == response


SERVER_ONLY = ["get_file_from_url", "write_file_to_url", "remove_file", "release_thinclient", "release_certificate",
               "store_certificate", "reboot", "shutdown", "suspend", "update_firmware", "reset_to_factory_defaults",
               "partial_update", "write_runtime_information", "send_state"]


def test_local_port_takes_only_what_fleet_cli_sends(agent):
    ManagementServer(agent)
    xferfile = agent.double("xferfile_exe")

    def local(action):
        values = {"command.action": action, "command.serverip": "no.such.host.invalid",
                  "command.url": "http://f.example/a", "command.tcpath": r"C:\a", "command.tcfile": r"C:\a"}
        with socket.create_connection(("127.0.0.1", 30006), timeout=60) as connection:
            connection.sendall(tree(values).encode())
            raw = b""
            while data := connection.recv(4096):
                raw += data
        return parse(raw.decode())[0].value("response")

    # What fleet_cli sends needs no command id there; everything else is the management server's alone.
    assert local("write_system_information") == "ERROR: Cannot connect to remote management server"
    answers = {action: local(action.upper()) for action in SERVER_ONLY}
    assert answers == dict.fromkeys(SERVER_ONLY, "ERROR: Command not supported")
    assert xferfile.calls == []
    assert not agent.went_down


def test_stops_and_starts_again(agent):
    taskkill = agent.double("taskkill")
    service = agent.service("rmagent_service")
    service.stop()
    wait_until(lambda: not agent.processes("fleet_agent"), "the service's process to end")
    assert taskkill.calls[0].command_line == f'"{SYSTEM32}\\taskkill.exe" /IM fleet_worker.exe /F'
    assert discover(agent, timeout=3) is None
    service.start()
    # A datagram that comes before the socket is bound is lost, as on any network.
    wait_until(lambda: discover(agent, timeout=2), "the agent to answer again")
    assert ManagementServer(agent, trust=False).command("update_firmware").response == "Warning: Command not supported"


def test_a_refused_port_is_tried_again_until_it_is_free(agent):
    service = agent.service("rmagent_service")
    service.stop()
    wait_until(lambda: not agent.processes("fleet_agent"), "the service's process to end")
    with socket.create_server(("127.0.0.1", 30006)):
        service.start()
        agent.wait_for_log("Couldn't bind socket to port 30006, trying again")

    def answer():
        try:
            return local_command({"command.action": "update_firmware"})
        except ConnectionRefusedError:
            return None

    # The local port serves again, and keeps to what fleet_cli sends.
    assert wait_until(answer, "the local port") == "ERROR: Command not supported"
    assert agent.log.count("Couldn't bind socket") == 1 and "Unable to create" not in agent.log


def test_a_stranger_on_the_hand_off_pipe_gets_no_socket(agent):
    kernel32 = agent.probe.kernel32
    stranger = kernel32.CreateFileA(b"\\\\.\\pipe\\krt_worker_comm", 0x80000000, 0, None, 3, 0, None).pointer
    assert stranger not in (0, 2**64 - 1)
    # The stranger took the pipe before the worker could: the service gives up that worker and starts another.
    assert ManagementServer(agent, trust=False).command("update_firmware").response == "Warning: Command not supported"
    agent.wait_for_log("not by the worker")
    read = bytearray(4)
    assert not kernel32.ReadFile(stranger, bytearray(400), 400, read, None) and read == bytearray(4)
    kernel32.CloseHandle(stranger)
    wait_until(lambda: not agent.processes("fleet_worker"), "the workers to end")


def test_a_hand_off_pipe_that_another_process_holds_is_never_used(agent):
    service = agent.service("rmagent_service")
    service.stop()
    wait_until(lambda: not agent.processes("fleet_agent"), "the service's process to end")
    squatter = agent.pipe_double("krt_worker_comm")
    service.start()
    agent.wait_for_log("Can not create krt worker pipe")
    assert discover(agent, timeout=3) is None and not agent.processes("fleet_worker")
    assert not squatter.requests


TCP, UDP = 1, 2


@pytest.mark.parametrize("address, port, kind", [
    ("127.0.0.1", 7000, TCP), ("127.0.0.1", 7001, TCP), ("127.0.0.1", 30006, TCP),
    ("0.0.0.0", 30005, TCP), (ADDRESS, 30005, TCP), ("0.0.0.0", 30005, UDP), (ADDRESS, 30005, UDP),
])
def test_no_program_binds_beside_a_listener(agent, address, port, kind):
    ws2_32, reuse, option = agent.probe.ws2_32, 4, bytearray(struct.pack("<i", 1))
    assert ws2_32.WSAStartup(0x202, bytearray(512)) == 0
    intruder = ws2_32.socket(2, kind, 0).pointer
    assert ws2_32.setsockopt(intruder, 0xFFFF, reuse, option, len(option)) == 0
    local = struct.pack("<hH4s8x", 2, socket.htons(port), socket.inet_aton(address))
    assert ws2_32.bind(intruder, local, len(local)) != 0
    ws2_32.closesocket(intruder)
