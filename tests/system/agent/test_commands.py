"""The command table against the real worker, store and stand-in server; outside programs are played by doubles."""
import shlex
import zlib

import pytest

from harness import PATHS, wait_until
from harness.management_server import RECEIVE, Authority, parse, tree

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"])

QUESTIONS_OFF = {"userinterface.rmagent.enable_usermessage": "FALSE"}


def confirmed(**values):
    return tree({"connectionstate.response": "OK", **{f"connectionstate.{k}": v for k, v in values.items()}})


def answer(response, **values):
    return tree({"commandreply.response": response, **{f"commandreply.{k}": v for k, v in values.items()}})


def script(server, *steps):
    server.script = lambda action, received: list(steps)


def messages(device):
    """The argument lines that reached the message service."""
    return [request.decode("utf-16-le").rstrip("\0") for request in device.messenger.requests]


def test_post_action_programs(agent, server):
    agent.store.set(QUESTIONS_OFF)
    suspend, patchrun = agent.double("suspend_exe"), agent.double("patchrun_exe")
    url = 'http://updates.example/pkg "a".zip'
    assert server.command("suspend").response == "OK"
    assert suspend.wait_for_calls(1)[0].arguments == ["/force"]
    assert server.command("partial_update", url=url).response == "OK"
    assert patchrun.wait_for_calls(1)[0].arguments == [url]
    assert server.command("partial_update").response == "OK"
    assert patchrun.wait_for_calls(2)[1].arguments == []
    # Each program is named by its full path in quotes, whatever the path holds.
    assert suspend.calls[0].command_line == f'"{PATHS["suspend_exe"]}" /force'
    assert patchrun.calls[1].command_line == f'"{PATHS["patchrun_exe"]}"'


@pytest.mark.parametrize("user_answer, goes_down", [("0", False), ("1", True)])
def test_reboot_asks_first(agent, server, user_answer, goes_down):
    agent.messenger = agent.pipe_double("messenger", reply=user_answer.encode("utf-16-le"))
    assert server.command("reboot").response == "OK"
    if goes_down:
        agent.wait_until_down()
    else:
        wait_until(lambda: agent.messenger.requests and not agent.processes("fleet_worker"), "the worker to end")
        assert not agent.went_down
    question = messages(agent)[0]
    assert question.startswith("blocked -c userinterface.rmagent.displaynames.rebootquestion.displayname[en_US] ")
    assert question.endswith(' -mt QUESTION -to 30   ""   ')


@pytest.mark.parametrize("display", ["", "panel:0"])
def test_a_question_is_a_line_that_notice_box_shows(agent, server, display):
    agent.store.set({"userinterface.rmagent.remotedisplay": display, "userinterface.language": "de_DE"})
    agent.messenger = agent.pipe_double("messenger", reply="0".encode("utf-16-le"))
    assert server.command("reboot").response == "OK"
    wait_until(lambda: agent.messenger.requests and not agent.processes("fleet_worker"), "the worker to end")
    line = messages(agent)[0].removeprefix("blocked ")
    assert line.startswith("--display panel:0 -c " if display else "-c ")

    program = agent.start("notice_box", *shlex.split(line))
    box = agent.desktop.window(class_name="#32770")
    text = "".join(child.title for child in box.children() if child.class_name == "Static")
    assert (box.title, text) == ("Frage", "Der Verwaltungsserver möchte dieses Gerät neu starten. Jetzt neu starten?")
    box.control("&Yes").click()
    assert program.wait() == 1


@pytest.mark.parametrize("product", ["OPX", "other"])
def test_factory_reset_without_questions(agent, server, product):
    agent.store.set(QUESTIONS_OFF)
    for view in (32, 64):
        agent.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", product, view)
    diskattach, generator = agent.double("diskattach_exe"), agent.double("vemo_tc_cert_generator_exe")
    agent.write(r"E:\data\vmo\old.txt", "old")
    assert server.command("reset_to_factory_defaults").response == "OK"
    agent.wait_until_down()
    if product == "OPX":
        assert generator.calls[0].command_line == f'"{PATHS["vemo_tc_cert_generator_exe"]}" "{PATHS["tc_cert_conf"]}"'
        assert not agent.path(r"E:\data\vmo\old.txt").exists()
        assert agent.path("setup_ini").read_bytes() == agent.path("group_ini").read_bytes() == b""
    else:
        assert [call.command_line for call in diskattach.calls] == [f'"{PATHS["diskattach_exe"]}" {word}'
                                                                     for word in ("mount", "umount")]
        assert agent.path("resetfirmware_ini").exists()


@pytest.mark.parametrize("version, word", [("4", "release_certificate"), ("5", "notice_box")])
def test_notice_box(agent, server, version, word):
    agent.messenger = agent.pipe_double("messenger", reply=b"1\0\0\0")
    text = 'Maintenance at 5 "sharp" <today>'
    assert server.command("notice_box", protocolversion=version, message=text).response == "OK"
    assert parse(server.received[0], False)[-1].value("action") == word
    assert messages(agent) == [f'-m "{text.replace(chr(34), chr(92) + chr(34))}" -t Information -mt INFORMATION']


@pytest.mark.parametrize("action, steps, response, reply_tree", [
    ("authenticate_user", [confirmed(), answer("AUTHENTICATE_USER_NOT_FOUND")], "AUTHENTICATE_USER_NOT_FOUND", False),
    ("change_user_password", [confirmed(), answer("OK")], "OK", False),
    ("secure_vnc_send_token", [confirmed(), answer("OK token")], "OK token", False),
    ("set_job_state", [confirmed(), answer("ok")], "OK", False),
    ("set_file_state", [confirmed(), answer("refused")], "refused", False),
    ("get_dirlist_from_db", [confirmed(), answer("OK", **{"vlist.dir0.name": "hall"})], "OK", True),
    ("read_scheduled_job", [confirmed(), answer("OK")], "ERROR: No cfgstoredata received", False),
    ("get_settings_on_boot", [confirmed(), answer("USERMSG: TC requested for registering in database")],
     "USERMSG: TC requested for registering in database", False),
    ("get_settings_on_boot", [confirmed(), answer("surprise")], "ERROR: Unkown response from server", False),
    ("get_settings_from_db", [confirmed(), answer("OK")], "ERROR: No cfgstoredata received", False),
    ("write_runtime_information", [confirmed()], "OK", False),
    ("shutdown", [confirmed(response="declined")], "declined", False),
])
def test_relays_and_answers(agent, server, action, steps, response, reply_tree):
    script(server, *steps)
    reply = server.command(action)
    assert reply.response == response
    if reply_tree:
        assert reply.tree.value("vlist.dir0.name") == "hall"


def test_settings_on_boot_tell_the_user_what_is_missing(agent, server):
    settings = answer("OK") .replace("</commandreply>", "<vlist></vlist></commandreply>")
    script(server, confirmed(), settings)
    assert server.command("get_settings_on_boot").response == "USERMSG: New registration required"
    script(server, confirmed(firmwareinfo="registered", machinefacts_checksum="1"), settings)
    assert server.command("get_settings_on_boot").response == "USERMSG: Asset information update required"


def certificate_answer(pem, crc=None):
    crc = str(zlib.crc32(pem)) if crc is None else crc
    return answer("OK", **{"vlist.certificate": pem.decode(), "vlist.crc": crc})


def test_registration_stores_the_server_and_its_certificate(agent, server):
    nicpick = agent.double("mgmtnicpick_exe")
    renewed = Authority().pem()
    script(server, confirmed(), RECEIVE, certificate_answer(renewed))
    assert server.command("register_to_dir", serverport="0x7531").response == "OK"
    assert agent.store.get("system.remotemanager.server0.ip") == "192.0.2.1"
    assert agent.store.get("system.remotemanager.server0.port") == "30001"
    assert nicpick.calls[-1].command_line == f'"{PATHS["mgmtnicpick_exe"]}" --setlocaldevice'
    assert agent.path("e_data_server_crt").read_bytes() == renewed
    assert parse(server.received[1])[0].name == "vlist"


@pytest.mark.parametrize("crc, response", [("0", "ERROR: CRC does not match"), (None, "OK")])
def test_store_certificate_checks_its_crc(agent, server, crc, response):
    pem = Authority().pem()
    script(server, confirmed(), certificate_answer(pem, crc))
    assert server.command("store_certificate").response == response
    assert (agent.path("e_data_server_crt").read_bytes() == pem) == (response == "OK")
    if response == "OK":
        # Wine keeps an access list as the file's modes: one for administrators and SYSTEM alone leaves none to others.
        assert agent.path("e_data_server_crt").stat().st_mode & 0o007 == 0


def test_a_certificate_file_that_cannot_be_opened_is_named_so(agent, server):
    # The new content goes to a sibling first, which a folder of that name keeps from being opened.
    agent.path(PATHS["e_data_server_crt"] + ".new~").mkdir()
    script(server, confirmed(), certificate_answer(Authority().pem()))
    assert server.command("store_certificate").response == "ERROR: Unable to open certificate file"


def test_release_forgets_the_server(agent, server):
    agent.store.set({"system.remotemanager.server0.ip": "192.0.2.1"})
    script(server, confirmed())
    assert server.command("release_thinclient").response == "OK"
    assert agent.store.get("system.remotemanager.server0.ip") == ""
    assert not agent.path("e_data_server_crt").exists()


def test_release_certificate_deletes_it(agent, server):
    # While another program holds the file open for reading alone, it cannot be deleted, and the server hears so.
    kernel32 = agent.probe.kernel32
    held = kernel32.CreateFileW(PATHS["e_data_server_crt"], 0x80000000, 1, None, 3, 0, None).pointer
    assert held not in (0, 2**64 - 1)
    assert server.command("release_certificate").response == "ERROR: Unable to delete certificate"
    kernel32.CloseHandle(held)
    assert agent.path("e_data_server_crt").exists()
    assert server.command("release_certificate").response == "OK"
    assert not agent.path("e_data_server_crt").exists()


def test_system_information_goes_to_the_server(agent, server):
    script(server, confirmed(), )
    server.script = lambda action, received: [confirmed(), RECEIVE]
    assert server.command("write_system_information").response == "OK"
    inventory = parse(server.received[1])[0]
    assert inventory.name == "commandparam" and inventory.child("machinefacts") is not None
