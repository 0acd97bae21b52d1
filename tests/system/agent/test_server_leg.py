"""The TLS leg back to the management server: trust, the tree that it carries, and the server's answer."""
import base64

import pytest

from harness.management_server import Authority, ManagementServer, parse, tree, local_command

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])




def test_leg_carries_the_command_and_the_identity(agent):
    agent.store.set({"system.remotemanager.krt_structure_tag": "site/hall 2"})
    server = ManagementServer(agent)
    reply = server.command("write_runtime_information", protocolversion="5")
    assert reply.response == "OK"
    sent = parse(server.received[0], first_class_only=False)
    assert [node.name for node in sent] == ["vlist", "krt_structure_tag", "command"]
    info = sent[0].child("agentinfo")
    assert info.value("rmagentid") == "3b9e0c52-a1f4-4d87-8e26-5c0f94b1d7a3"
    assert info.value("firmwaretype") == "XP" and info.value("protocolversion") == "5"
    assert len(info.value("terminalkey")) == 32
    # Wine keeps an access list as the file's modes: one for administrators and SYSTEM alone leaves none to others.
    assert agent.path("tckey").read_text() == info.value("terminalkey")
    assert agent.path("tckey").stat().st_mode & 0o007 == 0
    assert base64.b64decode(sent[1].entries["value"]) == b"site/hall 2"
    assert sent[2].value("action") == "write_runtime_information"


def expired(authority):
    return authority.issue(days=(-30, -1))


@pytest.mark.parametrize("make_certificate, response", [
    (lambda ca: ca.issue(), "OK"),
    (expired, "OK"),
    (lambda ca: ca.issue(days=(2, 30)), "OK"),
    (lambda ca: Authority().issue(), "ERROR: Certificate invalid"),
    (lambda ca: ca.self_signed(), "ERROR: Certificate invalid"),
    (lambda ca: ca.issue(signer=Authority().key), "ERROR: Certificate invalid"),
])
def test_trust(agent, make_certificate, response):
    authority = Authority()
    server = ManagementServer(agent, authority, make_certificate(authority))
    assert server.command("write_runtime_information").response == response
    if response == "OK":
        assert len(server.received) == 1
    else:
        assert server.received == []


def test_forged_certificate_under_an_expired_authority_is_refused(agent):
    authority = Authority(days=(-60, -1))
    forged = ManagementServer(agent, authority, authority.issue(days=(-30, -2), signer=Authority().key))
    assert forged.command("write_runtime_information").response == "ERROR: Certificate invalid"
    forged.close()
    # A server certificate within its dates under the expired authority: the warning comes of the authority's dates.
    genuine = ManagementServer(agent, authority, authority.issue())
    assert genuine.command("write_runtime_information").response == "OK"
    assert "Warning: Certificate time range does not match" in agent.log


def test_without_ca_file_no_leg_is_opened(agent):
    server = ManagementServer(agent, trust=False)
    assert server.command("write_runtime_information").response == "ERROR: Certificate invalid"
    assert server.received == []


@pytest.mark.parametrize("confirmation, response", [
    ("OK and more", "OK"), ("ok", "ok"), ("ERROR: Thin Client not registered", "ERROR: Thin Client not registered"),
])
def test_agent_port_needs_ok(agent, confirmation, response):
    server = ManagementServer(agent)
    server.script = lambda action, received: [tree({"connectionstate.response": confirmation})]
    assert server.command("write_runtime_information").response == response


@pytest.mark.parametrize("confirmation, response", [
    ("UNCHECKED", "OK"), ("OK", "ERROR: Protocol state invalid"), ("", "ERROR: Protocol state invalid"),
])
def test_local_port_needs_unchecked(agent, confirmation, response):
    server = ManagementServer(agent)
    server.script = lambda action, received: [tree({"connectionstate.response": confirmation})]
    values = {"command.action": "write_system_information", "command.serverip": "192.0.2.1"}
    assert local_command(values) == response


def test_empty_server_address_dials_nothing(agent):
    values = {"command.action": "write_system_information", "command.serverip": "no.such.host.invalid"}
    ManagementServer(agent)
    assert local_command(values) == "ERROR: Cannot connect to remote management server"


def test_the_readers_and_sockets_of_the_leg_log_their_failures(agent):
    server = ManagementServer(agent)
    server.script = lambda action, received: [" " * 13]
    assert server.command("write_runtime_information").response.startswith("ERROR:")
    agent.wait_for_log("Parse timeout, too many keepalive symbols from RM server.")
    server.close()

    values = {"command.action": "write_system_information", "command.serverip": "192.0.2.1"}
    assert local_command(values) == "ERROR: Cannot connect to remote management server"
    agent.wait_for_log("connect(...): err: 10061")
    agent.wait_for_log("icnet_socket_connect()) failed!. err: 10061")
