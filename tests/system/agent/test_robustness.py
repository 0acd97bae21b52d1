"""Bad input, broken servers and many clients: the service goes on, and nothing is changed by halves."""
import contextlib
import random
import select
import socket
import threading
import time

import pytest

from harness import wait_until
from harness.management_server import AGENT_PORT, ManagementServer, discover, tree, wait_for_agent
from harness.network import ADDRESS

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])

LOCAL_PORT = 30006


@pytest.fixture
def agent(device):
    device.store.set({"userinterface.rmagent.enable_usermessage": "false"})
    return wait_for_agent(device)


@pytest.mark.parametrize("text", [
    b"\x00\xff noise \x17 that is no tree",
    b"<command><action>value=<send_state></action><cmdid>value=<1>",
    b"<command>" * 300,
    b"<command><action>value=<" + b"x" * 20000 + b"></action></command>",
])
def test_bad_commands_close_the_connection(agent, text):
    server = ManagementServer(agent, trust=False)
    reply = server.send(text, end=True)
    assert reply.raw == "" or reply.response.startswith("ERROR:")
    wait_until(lambda: not agent.processes("fleet_worker"), "the worker to end")
    assert discover(agent) is not None


HOSTILE = {
    "brackets": b"<" * 300_000,
    "noise": random.Random(5).randbytes(300_000),
    "unfinished_tags": b"<a" * 150_000,
    "blanks": b" \r\n" * 100_000,
    "endless_comment": b"#" * 300_000,
    "values_too_long": (b"a=<" + b"x" * 9000) * 30,
    "classes_never_closed": b"<c>" * 100_000,
    # Three megabytes of names that each is new: every one costs a look-up and a node.
    "distinct_entries": b"<command>" + b"".join(b"a%07d=<>" % number for number in range(270_000)),
    "distinct_classes": b"<command>" + b"".join(b"<a%06d></a%06d>" % (number, number) for number in range(200_000)),
}


def hostile_peer(agent, text):
    """Reads the hello, sends the text and hangs up."""
    with agent.network.as_neighbour():
        connection = socket.create_connection((ADDRESS, AGENT_PORT), timeout=60)
    with connection:
        assert connection.recv(4096).startswith(b"<connectionstate>")
        with contextlib.suppress(OSError):  # a worker that has seen enough may hang up first
            connection.sendall(text)


@pytest.mark.parametrize("text", HOSTILE.values(), ids=HOSTILE.keys())
def test_a_hostile_peer_that_hangs_up_leaves_no_worker(agent, text):
    hostile_peer(agent, text)
    # Far below the deadline of a peer that stays and says nothing.
    wait_until(lambda: not agent.processes("fleet_worker"), "the worker to end", timeout=30)
    assert ManagementServer(agent, trust=False).command("update_firmware").response == "Warning: Command not supported"


@pytest.mark.parametrize("port", [AGENT_PORT, LOCAL_PORT])
def test_a_command_past_its_bound_is_cut_off_and_noted_once_a_minute(agent, port):
    for _ in range(2):
        if port == AGENT_PORT:
            hostile_peer(agent, HOSTILE["distinct_classes"])
        else:
            with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
                with contextlib.suppress(OSError):
                    connection.sendall(HOSTILE["distinct_classes"])
        wait_until(lambda: not agent.processes("fleet_worker"), "the worker to end", timeout=30)
    agent.wait_for_log("Commands too large: 1 connection(s) closed")
    assert agent.log.count("Commands too large") == 1
    assert "Error while parsing command" not in agent.log


def test_beyond_its_bound_of_workers_a_connection_waits_for_one(agent):
    with agent.network.as_neighbour():
        silent = [socket.create_connection((ADDRESS, AGENT_PORT), timeout=60) for _ in range(20)]
    try:
        agent.wait_for_log("All workers busy")
        assert len(agent.processes("fleet_worker")) <= 16
        greeted = [peer for peer in silent if select.select([peer], [], [], 0)[0]]
        waiting = [peer for peer in silent if peer not in greeted]
        assert waiting
        for peer in greeted:
            peer.close()
        # Each that waited is served once a worker is free.
        assert all(peer.recv(4096).startswith(b"<connectionstate>") for peer in waiting)
    finally:
        for peer in silent:
            peer.close()
    wait_until(lambda: not agent.processes("fleet_worker"), "the workers to end", timeout=30)


def test_fifty_hostile_peers_at_once_leave_no_worker(agent):
    texts = list(HOSTILE.values())
    peers = [threading.Thread(target=hostile_peer, args=(agent, texts[number % len(texts)][:100_000]))
             for number in range(50)]
    for peer in peers:
        peer.start()
    for peer in peers:
        peer.join()
    wait_until(lambda: not agent.processes("fleet_worker"), "the workers to end", timeout=90)


@pytest.mark.parametrize("moment", ["accepted", "status", "handshake", "received"])
def test_a_server_that_dies_during_the_leg(agent, moment):
    agent.store.set({"userinterface.language": "fr_FR"})
    server = ManagementServer(agent, hang_up=moment)
    assert server.command("get_settings_from_db").response.startswith("ERROR:")
    assert agent.store.get("userinterface.language") == "fr_FR"


def test_a_server_that_dies_before_its_settings(agent):
    agent.store.set({"userinterface.language": "fr_FR"})
    server = ManagementServer(agent)
    server.script = lambda action, received: [tree({"connectionstate.response": "OK"})]
    assert server.command("get_settings_from_db").response.startswith("ERROR:")
    assert agent.store.get("userinterface.language") == "fr_FR"


def test_fifty_connections_at_once(agent):
    server = ManagementServer(agent, trust=False)
    replies = [None] * 50

    def ask(number):
        replies[number] = server.command("update_firmware").response

    threads = [threading.Thread(target=ask, args=(number,)) for number in range(50)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert replies == ["Warning: Command not supported"] * 50


def test_discovery_is_answered_while_a_command_hangs(agent):
    held = agent.double("xferfile_exe", hold=True)
    server = ManagementServer(agent)
    waiting = threading.Thread(target=lambda: server.command("get_file_from_url", url="http://f.example/a",
                                                             tcpath="C:\\a"))
    waiting.start()
    held.wait_for_calls(1)
    assert discover(agent) is not None
    assert ManagementServer.command(server, "update_firmware").response == "Warning: Command not supported"
    held.release()
    waiting.join()


def test_a_long_command_sends_blanks_until_its_reply(agent):
    held = agent.double("xferfile_exe", hold=True)
    server = ManagementServer(agent)
    command = tree({"command.action": "get_file_from_url", "command.cmdid": "1", "command.url": "http://f.example/a",
                    "command.tcpath": "C:\\a"})
    with server.connect() as connection:
        assert connection.recv(4096).startswith(b"<connectionstate>")
        connection.sendall(command.encode())
        held.wait_for_calls(1)
        assert connection.recv(1) == b" "
        held.release()
        rest = b""
        while data := connection.recv(4096):
            rest += data
    assert rest.lstrip(b" ") == b"<commandreply><response>value=<OK></response></commandreply>"
