"""Downloads, uploads, removals, the file synchronisation and snapshots; the transfer tools are played by doubles."""
import base64

import pytest

from harness import PATHS
from harness.management_server import tree, local_command, wait_for_agent

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])

CONFIRMED = tree({"connectionstate.response": "OK", "connectionstate.firmwareinfo": "registered"})


@pytest.fixture
def agent(device):
    device.store.set({"userinterface.rmagent.enable_usermessage": "false"})
    return wait_for_agent(device)


def login(text):
    return base64.b64encode(text.encode()).decode()


def registry(device):
    path = device.path("ftreg_inf")
    return path.read_text() if path.exists() else None


def test_download_keeps_every_value_one_argument_and_the_password_off_the_line(agent, server):
    xferfile = agent.double("xferfile_exe", read_input=True)
    target = r'C:\data\odd "name".bin'
    reply = server.command("get_file_from_url", url="http://files.example/a b.bin", tcpath=target,
                           userpassword=login("admin:pa ss"), checksum_md5="abc", fileclass="unknown")
    assert reply.response == "OK"
    call = xferfile.wait_for_calls(1)[0]
    assert call.arguments == ["-s", "http://files.example/a b.bin", "-t", target, "-u", "admin", "-p", "-",
                              "-c", "abc"]
    assert call.input == b"pa ss\n"
    assert "pa ss" not in agent.log and "pa ss" not in call.command_line


@pytest.mark.parametrize("parameters, response", [
    ({"tcpath": r"C:\x"}, "ERROR: Source URL is not set"),
    ({"url": "http://files.example/a"}, "ERROR: Target path is not set"),
    ({"url": "http://files.example/..", "tcpath": "C:\\"}, "ERROR: Target path is invalid"),
    ({"url": "http://files.example/c:evil", "tcpath": "C:\\"}, "ERROR: Target path is invalid"),
])
def test_download_refusals(agent, server, parameters, response):
    assert server.command("get_file_from_url", **parameters).response == response


def test_failed_download_and_upload_say_so(agent, server):
    xferfile = agent.double("xferfile_exe", exit_code=7)
    assert server.command("get_file_from_url", url="http://f.example/a", tcpath=r"C:\a").response == \
        "ERROR: Download command failed with error code 7"
    assert server.command("write_file_to_url", url="ftp://f.example/", tcfile=r"C:\a").response.startswith("ERROR:")
    assert [call.command_line.startswith(f'"{PATHS["xferfile_exe"]}" -') for call in xferfile.calls] == [True, True]


def files_reply(*files):
    entries = "".join(f"<file{number}>{tree({'parameters.' + name: value for name, value in file.items()})}"
                      f"</file{number}>" for number, file in enumerate(files))
    return f"<commandreply><vlist></vlist><files>{entries}</files>{tree({'response': 'OK'})}</commandreply>"


def test_sync_registers_downloads_and_removes_what_is_no_longer_listed(agent, server):
    xferfile, remover = agent.double("xferfile_exe"), agent.double("xferfile_remove_exe")
    agent.path(r"C:\data").mkdir(exist_ok=True)
    first = {"url": "http://f.example/pkg/a.bin", "tcpath": r"C:\data", "fileid": "7"}
    second = {"url": "http://f.example/b.bin", "tcpath": r"C:\data\b.bin", "fileid": "8", "fileclass": "CERT"}
    server.script = lambda action, received: [CONFIRMED, files_reply(first, second)]
    assert server.command("get_settings_from_db").response == "OK"
    assert [call.arguments[:4] for call in xferfile.calls] == [
        ["-s", first["url"], "-t", r"C:\data\a.bin"], ["-s", second["url"], "-t", second["tcpath"]]]
    assert "-T" not in xferfile.calls[0].arguments and xferfile.calls[1].arguments[-4:] == ["-T", "CERT", "-i", "8"]
    assert r"C:\data\a.bin" in registry(agent) and "UNKNOWN" in registry(agent)

    server.script = lambda action, received: [CONFIRMED, files_reply(second)]
    assert server.command("get_settings_from_db").response == "OK"
    assert [call.arguments for call in remover.calls] == [["-t", r"C:\data\a.bin", "-T", "UNKNOWN"]]
    assert r"C:\data\a.bin" not in registry(agent)

    agent.double("xferfile_exe", exit_code=3)
    server.script = lambda action, received: [CONFIRMED, files_reply({"url": "http://f.example/c", "tcpath": "C:\\c"})]
    assert server.command("get_settings_from_db").response == "ERROR: Download command failed with error code 3"
    assert second["tcpath"] in registry(agent) and len(remover.calls) == 1


def test_a_value_that_would_break_the_registry_stays_out_of_it(agent, server):
    agent.double("xferfile_exe")
    listed = {"url": "http://f.example/a", "tcpath": r"C:\a", "fileid": '1"\n[FT]\nfileid="2'}
    server.script = lambda action, received: [CONFIRMED, files_reply(listed)]
    assert server.command("get_settings_from_db").response == "ERROR: Cannot register the downloaded file"
    assert registry(agent) == "[FTREG]\n"


def test_a_file_that_cannot_be_removed_stays_registered(agent, server):
    agent.double("xferfile_exe")
    remover = agent.double("xferfile_remove_exe", exit_code=5)
    listed = {"url": "http://f.example/a", "tcpath": r"C:\a", "fileid": "1"}
    server.script = lambda action, received: [CONFIRMED, files_reply(listed)]
    assert server.command("get_settings_from_db").response == "OK"
    server.script = lambda action, received: [CONFIRMED, files_reply()]
    assert server.command("get_settings_from_db").response == "OK"
    assert remover.calls and r"C:\a" in registry(agent)


def test_remove_file(agent, server):
    remover = agent.double("xferfile_remove_exe")
    agent.write(r"C:\data\x.txt", "x")
    assert server.command("remove_file", tcfile=r"C:\data\nothing.txt").response == "ERROR: no such file"
    assert server.command("remove_file", tcfile=r"C:\data").response == "ERROR: missing parameter: URL"
    assert server.command("remove_file", tcfile=r"C:\data", url="http://f.example/x.txt").response == "OK"
    assert remover.calls[0].arguments == ["-t", r"C:\data\x.txt"]


@pytest.mark.device(services=["cfgstored", "rmagent_service"], windows="older")
def test_older_systems_remove_with_the_built_in_tool(agent, server):
    # Where these systems look for the server's authority without a path table.
    agent.path(r"E:\data\vemorm_server.crt").write_bytes(agent.path("e_data_server_crt").read_bytes())
    remover = agent.double(r"C:\VEMO\bin\xferfile-remove.exe")
    agent.write(r"C:\data\x.txt", "x")
    assert server.command("remove_file", tcfile=r"C:\data\x.txt").response == "OK"
    assert remover.wait_for_calls(1)[0].command_line.lstrip('"').startswith("C:/VEMO/bin/xferfile-remove.exe")


@pytest.mark.parametrize("action, code, response", [
    ("create_firmware_snapshot", 0, "OK"),
    ("create_firmware_snapshot", 7, "ERROR: Cannot connect to the server. Code=7\n"),
    ("create_firmware_snapshot", 17, "ERROR: Code=17\n"),
    ("download_firmware_snapshot", 17, "ERROR: code=17\n"),
])
def test_snapshots_from_a_configured_server(agent, server, action, code, response):
    agent.store.set({"system.remotemanager.server0.ip": "192.0.2.1"})
    snapshot = agent.double("snapshot_exe", exit_code=code)
    assert server.command(action).response == response
    assert snapshot.calls[0].command_line == f'"{PATHS["snapshot_exe"]}"' + (" -download" if "download" in action else "")
    assert agent.path("e_data_login_ini").exists() == (code == 0)


def test_snapshots_only_for_the_management_server(agent, server):
    snapshot = agent.double("snapshot_exe")
    assert server.command("download_firmware_snapshot", serverip="192.0.2.1").response == "ERROR: Authorization failed"
    assert local_command({"command.action": "create_firmware_snapshot"}) == "OK"
    assert len(snapshot.calls) == 1
