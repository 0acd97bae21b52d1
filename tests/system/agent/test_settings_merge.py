"""Settings from and to the management server, merged into the real store."""
import pytest

from harness.management_server import RECEIVE, ManagementServer, parse, tree, wait_for_agent
from harness.store import READ_ONLY, Connection, unescape

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"], boot=False)

DEFINITION = """
<net>
    <host> value=<box> type=<string> </host>
    <mode> value=<dhcp> type=<string> </mode>
    <domain> value=<> type=<string> </domain>
    <proxy> value=<> type=<string> </proxy>
    <note> value=<> type=<string> range=<!any text[a][b]> </note>
    <dns%> <ip> value=<> type=<string> </ip> </dns%>
    <wlan>
        <key_crypt_password> value=<> type=<string> </key_crypt_password>
        <key_password> value=<> type=<string> </key_password>
    </wlan>
</net>
<locked> <mode> value=<a> type=<string> system_setting=<true> </mode> </locked>
<x> <drivers> <currentdriver> value=<vga> type=<string> </currentdriver> </drivers> </x>
<userinterface> <rmagent>
    <enable_usermessage> value=<false> type=<bool> </enable_usermessage>
    <message_timeout> value=<30> type=<integer> </message_timeout>
    <remotedisplay> value=<> type=<string> </remotedisplay>
</rmagent> </userinterface>
<userinterface> <language> value=<en_US> type=<string> </language> </userinterface>
"""


@pytest.fixture
def agent(device):
    device.write("setup_def", DEFINITION)
    device.boot()
    return wait_for_agent(device)


def settings_reply(settings, response="OK"):
    """A commandreply with the settings tree, given as tree text inside vlist."""
    return f"<commandreply><vlist>{settings}</vlist>{tree({'response': response})}</commandreply>"


def registered(version=5):
    return tree({"connectionstate.response": "OK", "connectionstate.firmwareinfo": "registered",
                 "connectionstate.protocolversion": version})


def uuid_of(device, instance):
    return device.store.get(f"{instance}.uuid")


def instances(device):
    with Connection(READ_ONLY) as store:
        store._socket.sendall(b"shortvlist\n")
        text = b""
        while not text.rstrip().endswith(b"</vlist>"):
            text += store._socket.recv(65536)
    net = parse(text.decode()[4:])[0].child("net")
    return {node.value("uuid"): node.value("ip") for node in net.children if node.name[3:].isdigit()}


def test_merge_sets_resets_keeps_creates_and_deletes(agent):
    agent.store.set({"net.host": "old", "net.mode": "manual", "net.domain": "keep.me", "x.drivers.currentdriver": "mine"})
    kept, dropped = agent.store.add("net.dns%"), agent.store.add("net.dns%")
    agent.store.set({f"{kept}.ip": "1.1.1.1", f"{dropped}.ip": "2.2.2.2"})
    kept_uuid, dropped_uuid = uuid_of(agent, kept), uuid_of(agent, dropped)
    server = ManagementServer(agent)
    settings = ("<net><dns%></dns%><host>value=<new></host><domain></domain><proxy>groupvalue=<proxy.site></proxy>"
                f"<dns7><uuid>value=<{kept_uuid}></uuid><ip>value=<9.9.9.9></ip></dns7>"
                "<dns8><uuid>value=<new-one></uuid><ip>value=<3.3.3.3></ip></dns8></net>"
                "<x><drivers><currentdriver>value=<theirs></currentdriver></drivers></x>")
    server.script = lambda action, received: [registered(), settings_reply(settings)]
    cfgapply = agent.double("cfgapply_exe")

    assert server.command("get_settings_from_db").response == "OK"
    assert agent.store.get("net.host") == "new"
    assert agent.store.get("net.mode") == "dhcp"
    assert agent.store.get("net.domain") == "keep.me"
    assert agent.store.get("x.drivers.currentdriver") == "mine"
    with Connection(READ_ONLY) as store:
        assert store.ask("vget net.proxy.groupvalue") == "proxy.site"
    assert instances(agent) == {kept_uuid: "9.9.9.9", "new-one": "3.3.3.3"}
    assert dropped_uuid not in instances(agent)
    cfgapply.wait_for_calls(1)


@pytest.mark.parametrize("answer", [
    "<commandreply><vlist><net><host>value=<cut",
    "<commandreply>" * 200 + "</commandreply>" * 200,
    "noise without any tree",
])
def test_broken_settings_leave_the_store_alone(agent, answer):
    agent.store.set({"net.host": "old"})
    server = ManagementServer(agent)
    server.script = lambda action, received: [registered(), answer]
    assert server.command("get_settings_from_db").response.startswith("ERROR:")
    assert agent.store.get("net.host") == "old"


def test_protocol_2_gets_latin1_and_scrambles_passwords(agent):
    server = ManagementServer(agent, latin1=True)
    settings = "<net><host>value=<Gerät></host><wlan><key_password>value=<s3cret></key_password></wlan></net>"
    server.script = lambda action, received: [registered(2), settings_reply(settings)]
    assert server.command("get_settings_from_db", protocolversion="2").response == "OK"
    assert agent.store.get("net.host") == "Gerät"
    assert agent.store.get("net.wlan.key_password") == ""
    scrambled = agent.store.get("net.wlan.key_crypt_password")
    assert scrambled and "s3cret" not in scrambled
    assert "s3cret" not in agent.log


def test_write_settings_sends_the_store_tree(agent):
    agent.store.set({"net.host": "sent"})
    server = ManagementServer(agent)
    server.script = lambda action, received: [registered(), RECEIVE, tree({"commandreply.response": "OK"})]
    assert server.command("write_settings_to_db").response == "OK"
    settings = parse(server.received[1])[0]
    assert settings.name == "vlist" and settings.find("net.host").entries["value"] == "sent"


def test_user_settings_skip_system_settings_and_reset_nothing(agent):
    agent.store.set({"net.mode": "manual"})
    server = ManagementServer(agent)
    settings = "<net><host>uservalue=<mine></host></net><locked><mode>uservalue=<b></mode></locked>"
    server.script = lambda action, received: [registered(), settings_reply(settings)]
    assert server.command("get_user_settings").response == "OK"
    with Connection(READ_ONLY) as store:
        assert store.ask("vget net.host.uservalue") == "mine"
        assert store.ask("vget locked.mode.uservalue") in (None, "")
    assert agent.store.get("net.mode") == "manual"


def test_old_servers_get_plain_passwords_and_no_free_text_ranges(agent):
    server = ManagementServer(agent, latin1=True)
    settings = "<net><wlan><key_password>value=<s3cret></key_password></wlan></net>"
    server.script = lambda action, received: [registered(2), settings_reply(settings)]
    assert server.command("get_settings_from_db", protocolversion="2").response == "OK"
    server.script = lambda action, received: [tree({"connectionstate.response": "OK",
                                                    "connectionstate.protocolversion": 2}),
                                              RECEIVE, tree({"commandreply.response": "OK"})]
    assert server.command("write_settings_to_db", protocolversion="2").response == "OK"
    sent = parse(server.received[-1])[0]
    assert unescape(sent.find("net.wlan.key_password").entries["value"]) == "s3cret"
    assert unescape(sent.find("net.note").entries["range"]) == "         [a][b]"


@pytest.mark.parametrize("action, note_range", [("register_to_dir", "         [a][b]"),
                                                ("database_register", "!any text[a][b]")])
def test_only_a_registration_into_a_directory_blanks_free_text_ranges(agent, action, note_range):
    server = ManagementServer(agent)
    server.script = lambda action, received: [tree({"connectionstate.response": "OK",
                                                    "connectionstate.protocolversion": 3}),
                                              RECEIVE, tree({"commandreply.response": "OK"})]
    assert server.command(action).response == "WARNING: Server certificate not found"
    sent = parse(server.received[-1])[0]
    assert unescape(sent.find("net.note").entries["range"]) == note_range
