"""fleet_cli against a stand-in of the agent's local command port, with the real store."""
import base64
import contextlib

import pytest

from harness.names import name_resolution
from local_agent import CONFIG, LocalAgent

pytestmark = pytest.mark.device()

ALIAS = "vemo-management"


@pytest.fixture(autouse=True)
def no_well_known_server(tmp_path):
    with name_resolution(tmp_path):
        yield

SERVERS = [("192.0.2.21", "30001"), ("192.0.2.22", "30002"), ("192.0.2.23", "30003")]


def configure(device, servers=SERVERS, port="30006"):
    device.write("rmagent_ini", CONFIG.format(port=port))
    values = {}
    for number, (address, server_port) in enumerate(servers):
        path = "system.remotemanager.server0" if number == 0 else device.store.add("system.remotemanager.server%")
        values |= {f"{path}.ip": address, f"{path}.port": server_port}
    if values:
        device.store.set(values)


@contextlib.contextmanager
def local_agent(answer, port=30006):
    agent = LocalAgent(answer if callable(answer) else lambda _: answer, port)
    try:
        yield agent
    finally:
        agent.close()


def fleet_cli(device, *arguments):
    result = device.run("fleet_cli", *arguments)
    # Linux sees the exit code modulo 256.
    code = result.returncode
    return (code - 256 if code > 127 else code), result


def secret(command, name):
    return base64.b64decode(command.value(name)).decode()


def test_the_well_known_server_comes_first(device, tmp_path):
    configure(device, servers=SERVERS[:1])
    with name_resolution(tmp_path, [("192.0.2.50", ALIAS)]):
        with local_agent("ERROR: Certificate invalid") as agent:
            code, _ = fleet_cli(device, "write_machinefacts")
        assert (code, agent.servers()) == (3, [("192.0.2.50", "30001"), SERVERS[0]])
        # With credentials and no configured server, the well-known server's answer stands.
        configure(device, servers=[("", "30001")])
        with local_agent("AUTHENTICATE_GENERAL_ERROR") as agent:
            code, _ = fleet_cli(device, "rmdb_change_user_password", "-U", "u", "-N", "new")
        assert (code, agent.actions()) == (17, ["change_user_password"])
        assert secret(agent.commands[0], "action_param_password_new") == "new"
    code, _ = fleet_cli(device, "vnc_send_token", "-U", "u")
    assert code == 1  # no server at all to ask


def test_the_reply_decides_whether_the_next_server_is_asked(device):
    configure(device)
    cases = [  # response, exit code, servers asked
        ("OK", 0, 1),
        ("ok, fine", 0, 1),
        ("GET_SETTINGS_INVALID_PW", 13, 1),
        ("get_settings_user_not_found", 12, 1),
        ("ERROR: SSL connect error", 2, 3),
        ("GET_SETTINGS_GENERAL_ERROR", 11, 3),
        ("something else", -1, 1),
        (None, -1, 1),  # the agent hangs up without a reply
    ]
    for response, exit_code, asked in cases:
        with local_agent(response) as agent:
            code, _ = fleet_cli(device, "rmdb_get_usersettings", "-U", "us<er>", "-P", "pa&ss", "-D", "dom")
        assert (code, len(agent.commands)) == (exit_code, asked), response
        assert set(agent.servers()) <= set(SERVERS)
        # The credentials travel with every try, escaped and in base64; no new password was given.
        for command in agent.commands:
            assert command.value("action") == "get_user_settings"
            assert secret(command, "action_param_user") == "us&lter&gt"
            assert secret(command, "action_param_password") == "pa&ampss"
            assert secret(command, "action_param_domain") == "dom"
            assert command.find("action_param_password_new") is None


def test_an_unknown_reply_keeps_the_decision_of_the_one_before(device):
    configure(device)
    replies = iter(["ERROR: SSL connect error", "strange", "OK"])
    with local_agent(lambda _: next(replies)) as agent:
        code, _ = fleet_cli(device, "get_rmsettings")
    assert (code, agent.actions()) == (0, ["get_settings_from_db"] * 3)


def test_servers_are_tried_in_a_changing_order(device):
    configure(device)
    runs = []
    with local_agent("ERROR: Cannot connect to remote management server") as agent:
        for _ in range(8):
            del agent.commands[:]
            code, result = fleet_cli(device, "get_rmsettings")
            runs.append((code, tuple(agent.servers()), result.stderr))
    # A run that went wrong shows what the client said about it.
    assert [run for run in runs if run[0] != 1 or sorted(run[1]) != SERVERS] == []
    assert len({order for _, order, _ in runs}) > 1


def test_the_settings_marker_stays_until_the_settings_are_sent(device):
    marker = device.path("RMSETTINGS_TO_WRITE")
    configure(device, servers=[])
    device.write("RMSETTINGS_TO_WRITE")
    # No server known: nothing to send, so nothing waits.
    code, _ = fleet_cli(device, "write_rmsettings")
    assert code == -33 and not marker.exists()

    configure(device)
    with local_agent("ERROR: Authorization failed") as agent:
        assert fleet_cli(device, "write_rmsettings")[0] == 7
    assert marker.exists() and agent.actions() == ["write_settings_to_db"] * 3
    with local_agent("OK"):
        assert fleet_cli(device, "write_rmsettings")[0] == 0
    assert not marker.exists()


def test_krt_available_without_an_agent(device):
    configure(device)
    code, result = fleet_cli(device, "krt_available")
    assert code == -1 and result.stderr.endswith("FAIL\n")
    with local_agent("OK") as agent:
        code, result = fleet_cli(device, "krt_available")
    assert (code, agent.actions()) == (0, ["notice_box"]) and result.stderr.endswith("OK\n")


def test_a_failed_connect_to_the_agent_reaches_the_log(device):
    configure(device, servers=SERVERS[:1])
    assert fleet_cli(device, "get_rmsettings")[0] == -1
    # It has ended, so its lines are written.
    lines = [line for line in device.log.splitlines() if "connect(...): err: 10061" in line]
    assert lines and all("fleet_cli" in line for line in lines)


def test_boot_flow_registers_and_asks_again(device):
    configure(device, servers=SERVERS[:1], port="0x7537")
    replies = {"get_settings_on_boot": iter(["USERMSG: TC requested for registering in database", "OK"]),
               "database_register": iter(["OK"])}
    with local_agent(lambda command: next(replies[command.value("action")]), port=30007) as agent:
        code, result = fleet_cli(device, "get_rmsettings_boot", "-s", "192.0.2.99", "-p", "4000", "-t", "a/b c")
    assert code == 0 and "rv3: 0" in result.stdout
    assert agent.actions() == ["get_settings_on_boot", "database_register", "get_settings_on_boot"]
    assert agent.servers() == [("192.0.2.99", "4000")] * 3
    tags = [command.find("krt_structure_tag") for command in agent.commands]
    assert [base64.b64decode(tag.value()).decode() for tag in tags[:2]] == ["a/b c"] * 2 and tags[2] is None

    # The next server is asked only while none has answered OK.
    replies = {"get_settings_on_boot": iter(["USERMSG: Asset information update required", "OK"]),
               "write_system_information": iter(["ERROR: SSL connect error"])}
    with local_agent(lambda command: next(replies[command.value("action")]), port=30007) as agent:
        code, result = fleet_cli(device, "get_rmsettings_boot", "-s", "192.0.2.99")
    assert code == 0 and "Assetinfo_change" in result.stdout and "rv: -1" in result.stdout
    assert agent.servers() == [("192.0.2.99", "30001")] * 2 + [SERVERS[0]]


def test_refused_options_send_nothing(device):
    configure(device)
    cases = [  # arguments, exit code, text on standard error
        (["get_rmsettings_boot", "-p", "12a"], -1, "ERROR: Invalid port number\n"),
        (["get_rmsettings_boot", "-p", "123456789012"], -1, "ERROR: Port number is too big\n"),
        (["get_rmsettings_boot", "-x"], -1, "USAGE: get_rmsettings_on_boot -s <server> -p <portnumber>"),
        (["rmdb_register", "-d", "1x"], -1, "ERROR: Invalid directory ID\n"),
        (["rmdb_set_job_state"], -1, "ERROR: Job ID is missing\n"),
        (["rmdb_set_job_state", "-j", "12345678901234567"], -1, "ERROR: Job ID is too big\n"),
        (["rmdb_set_job_state", "-j", "17"], 0, ""),
        (["rmdb_set_file_state", "-s", "done"], -1, "ERROR: File ID is missing.\n"),
        (["rmdb_authenticate_user", "-Q", "x"], -1, "fleet_cli.exe -D <domain> -U <username> -P <password> [-N"),
    ]
    with local_agent("OK") as agent:
        for arguments, exit_code, error in cases:
            code, result = fleet_cli(device, *arguments)
            assert (code, error in result.stderr) == (exit_code, True), arguments
        assert agent.commands == []

        code, result = fleet_cli(device, "no_such_word")
        assert code == 1 and "\tkrt_available- Check if remote manager server is available\n" in result.stdout
        code, result = fleet_cli(device)
        assert code == 0 and result.stdout.startswith("fleet_cli: tool for communication with fleet_agent\nUsage:\n")
        assert fleet_cli(device, "HELP")[0] == 1
    device.path("rmagent_ini").unlink()
    code, result = fleet_cli(device, "get_rmsettings")
    assert code == 1 and "Error: Cannot read configuration file.\n" in result.stderr


def test_job_and_file_states_reach_the_first_server_intact(device):
    configure(device, servers=SERVERS[:1])
    with local_agent("OK") as agent:
        assert fleet_cli(device, "rmdb_set_job_state", "-j", "17", "-s", "done", "-m", "a<b> ]</command>")[0] == 0
        assert fleet_cli(device, "rmdb_set_file_state", "-f", "f1")[0] == 0
    job, state = agent.commands
    assert (job.value("jobid"), job.value("jobstate"), job.value("message")) == (
        "17", "done", "a<b> ]</command>")
    assert (state.value("action"), state.value("fileid"), state.value("filestate")) == (
        "set_file_state", "f1", "success")


def test_each_command_names_its_action_and_server_before_its_parameters(device):
    configure(device, servers=SERVERS[:1])
    runs = [["rmdb_register", "-d", "42", "-t", "site/a", "-U", "u"], ["rmdb_set_job_state", "-j", "17", "-s", "done"],
            ["rmdb_authenticate_user", "-U", "u", "-P", "p"], ["get_rmsettings_boot", "-t", "site/a"]]
    with local_agent("ERROR: Certificate invalid") as agent:
        for arguments in runs:
            fleet_cli(device, *arguments)
    assert len(agent.commands) >= len(runs)
    for command in agent.commands:
        names = [child.name for child in command.children]
        assert names[:3] == ["action", "serverport", "serverip"] and len(names) > 3, names


def test_a_job_state_with_no_server_to_take_it_is_no_failure(device):
    configure(device, servers=[])
    assert fleet_cli(device, "rmdb_set_job_state", "-j", "17", "-s", "done")[0] == 0


def test_listings_are_written_where_asked(device):
    configure(device, servers=SERVERS[:1])
    listing = {"response": "OK", "vlist": {"directory": {"name": "Room <1>"}}}
    target = device.path(r"C:\listing.txt")
    with local_agent(listing) as agent:
        assert fleet_cli(device, "get_rmdirlist", "-U", "admin", "-P", "secret", "-f", r"C:\listing.txt")[0] == 0
        code, result = fleet_cli(device, "rmdb_get_scheduled_job")
    assert code == 0 and "<directory>" in result.stdout
    assert target.read_text().split() == ["<directory>", "<name>", "value=<Room", "&lt1&gt>", "</name>",
                                          "</directory>"]
    command = agent.commands[0]
    assert (secret(command, "username"), secret(command, "password")) == ("admin", "secret")
    assert agent.actions() == ["get_dirlist_from_db", "read_scheduled_job"]


def test_registration_stores_the_structure_tag(device):
    configure(device, servers=SERVERS[:1])
    with local_agent("OK") as agent:
        code, _ = fleet_cli(device, "rmdb_register", "-d", "42", "-t", "site/a", "-U", "u", "-P", "p<w")
    assert code == 0
    command, = agent.commands
    assert (command.value("action"), command.value("dirid")) == ("register_to_dir", "42")
    assert base64.b64decode(command.value("krt_structure_tag")).decode() == "site/a"
    assert command.value("passwd") == "p<w" and secret(command, "password") == "p&ltw"
    assert device.store.get("system.remotemanager.krt_structure_tag") == "site/a"


def test_snapshots_go_to_the_first_configured_server(device):
    configure(device, servers=[])
    assert fleet_cli(device, "create_firmware_snapshot")[0] == 0
    configure(device, servers=SERVERS[:1])
    with local_agent("ERROR: Authorization failed") as agent:
        assert fleet_cli(device, "download_firmware_snapshot")[0] == -1
    assert agent.actions() == ["download_firmware_snapshot"] and agent.servers() == SERVERS[:1]
