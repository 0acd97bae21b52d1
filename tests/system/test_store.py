"""The setup store as a service, over raw sockets."""
import contextlib
import random
import re
import socket
import threading
import time
from ctypes import c_uint32

import pytest

from harness import wait_until
from harness.probe import Probe, wide_text
from harness.store import READ_ONLY, READ_WRITE, Connection, connect

pytestmark = pytest.mark.device(services=[])

DEFINITION = """
<net> node_action=<apply net>
    <host> value=<box> </host>
    <dev%> <ip> value=<none> </ip> </dev%>
</net>
<userinterface>
    <keyboard> <layout> value=<us> </layout> </keyboard>
    <user0> <password> value=<> </password> <password_enabled> value=<false> </password_enabled> </user0>
    <language> value=<en_US> </language>
</userinterface>
<texts> <greeting> value=<hello> value[de_DE]=<hallo> value[a_language_longer_than_any]=<long> </greeting> </texts>
"""


def start(device, options="", definition=DEFINITION):
    device.write("setup_def", definition)
    api, unchanged = device.probe.advapi32, -1
    manager = api.OpenSCManagerW(None, None, 1).pointer
    service = api.OpenServiceW(manager, "cfgstored", 2).pointer
    command = rf"C:\VEMO\bin\cfgstored.exe {options}"
    assert api.ChangeServiceConfigW(service, unchanged, unchanged, unchanged, command, *[None] * 6)
    for handle in (service, manager):
        api.CloseServiceHandle(handle)
    device.service("cfgstored").start()


def stop(device):
    process = device.service("cfgstored").process
    with process.open() as handle:
        device.service("cfgstored").control(1)
        wait_until(lambda: socket.socket().connect_ex(("127.0.0.1", READ_ONLY)), "the ports to close")
        assert device.probe.kernel32.WaitForSingleObject(handle, 60_000) == 0
        code = c_uint32()
        device.probe.kernel32.GetExitCodeProcess(handle, code)
    device.service("cfgstored").wait_for("stopped")
    return code.value


def transact(*requests, end="commit"):
    """The payload of the last reply, None for a NAK. The requests before it have to be accepted."""
    with Connection(READ_WRITE) as store:
        transaction = store.ask("tran start").split()[-1]
        for request in requests:
            assert store.ask(f"{request} {transaction}") is not None, request
        return store.ask(f"tran {end} {transaction}") if end else None


def ask(request):
    with Connection(READ_ONLY) as store:
        return store.ask(request)


def exchange(port, requests):
    """All that the store sends until it closes the connection."""
    with connect(port) as connection:
        def send():
            connection.sendall(requests)
            connection.shutdown(socket.SHUT_WR)

        threading.Thread(target=send, daemon=True).start()
        return connection.makefile("rb").read()


def test_transactions_and_layers(device):
    start(device)
    transact("set net.host <discarded>", "newinstance <net.dev%>", end="discard")
    transact("set net.host <dropped>", "newinstance <net.dev%>", end=None)
    assert transact() == "3"
    assert (ask("get net.host"), ask("numinstances net.dev%")) == ("box", "0")

    for word in ("set", "setgroupvalue", "setusergroupvalue", "setuservalue"):
        transact(f"{word} net.host <{word}>")
        assert ask("get net.host") == word
    assert ask("vget net.host.value") == "set"
    assert exchange(READ_ONLY, b"tran start\nset net.host <a\nhelp\n> 1\nget net.host\nexit\nhelp\n") == \
        b"NAK <Read only connection to setup daemon>\n" * 2 + b"ACK <setuservalue>\n"

    with device.network.as_neighbour():
        assert all(socket.socket().connect_ex(("192.0.2.10", port)) for port in (READ_WRITE, READ_ONLY))


def test_wide_text_through_the_library_comes_back_whole(device):
    start(device)
    library, session = device.probe.libcfgclient, bytearray(16 * 1024)
    text = "€ & <ä> [ö] &amp;"
    assert library.getsetup_open(session, 0) == 0
    assert library.getsetup_transaction_start(session) == 0
    assert library.getsetup_setvalueW(session, "net.host", text) == 0
    assert library.getsetup_transaction_commit(session) == 0
    reply = bytearray(1024)
    assert library.getsetup_getvalueW(session, "net.host", reply, len(reply)) == 0
    assert wide_text(reply) == text
    assert library.getsetup_close(session) == 0
    # On the wire each of the five characters is escaped, and the text is UTF-8.
    assert exchange(READ_ONLY, b"get net.host\nexit\n") == "ACK <€ &amp &ltä&gt &lbö&rb &ampamp;>\n".encode()


def test_the_library_waits_for_a_daemon_that_comes_up_late(device):
    device.write("setup_def", DEFINITION)
    library, session, opened = Probe(device).libcfgclient, bytearray(16 * 1024), []
    assert socket.socket().connect_ex(("127.0.0.1", READ_ONLY)), "the store is not up yet"
    client = threading.Thread(target=lambda: opened.append(library.getsetup_open(session, 1)))
    client.start()
    time.sleep(3)  # how late the daemon is, not a limit that anything has to meet
    device.service("cfgstored").start()
    client.join()
    value = bytearray(16)
    assert opened == [0]
    assert library.getsetup_getvalueA(session, b"net.host", value, len(value)) == 0 and value.startswith(b"box\0")
    assert library.getsetup_close(session) == 0


def test_the_command_line_actions(device):
    start(device)

    def run(*arguments):
        result = device.run("store_tool", *arguments)
        return result.returncode, result.stdout, result.stderr

    assert run("get") == (4, "", "Error: Bad class path.\n")
    assert run("setparam", "net.host") == (5, "", "Error: Bad value.\n")
    assert run("numinstances", "net.none%") == (8, "", "Error: Unknown class: net.none%.\n")
    assert run("setparam", "net.none", "x") == (3, "", "Error: cannot set value: Parameter not found.\n")
    assert run("setparam", "net.host", "a<b&[c]") == (0, "", "")
    assert run("nget", "net.host") == (0, "a<b&[c]", "")

    # A value at its default is shown in the user's language, a changed one as it is.
    assert run("getlangvalue", "texts.greeting") == (0, "hello\n", "")
    assert run("setparam", "userinterface.language", "de_DE")[0] == 0
    assert run("getlangvalue", "texts.greeting") == (0, "hallo\n", "")
    # The translated path is cut at 32 characters after the class path, here inside the language.
    assert run("setparam", "userinterface.language", "a_language_longer_than_any")[0] == 0
    assert run("getlangvalue", "texts.greeting") == (0, "hello\n", "")
    assert run("setparam", "userinterface.language", "de_DE")[0] == 0
    assert run("setparam", "texts.greeting", "servus")[0] == 0
    assert run("getlangvalue", "texts.greeting") == (0, "servus\n", "")

    assert run("list", "net") == (0, "<dev%>\n    <ip>\n</dev%>\n<host>\n\n", "")
    assert run("list_children", "net") == (0, "", "Error: <Invalid command>\n\n")
    assert run("vlist", "more") == (2, "", "")

    # The whole file is the value, a byte 0xFF included.
    device.path(r"C:\value.txt").write_bytes(b"x\xffy\nz")
    assert run("setparamfromfile", "net.host", r"C:\value.txt") == (0, "", "")
    assert exchange(READ_ONLY, b"get net.host\nexit\n") == b"ACK <x\xffy\nz>\n"
    device.path(r"C:\value.txt").write_bytes(b"v" * 8092)
    assert run("setparamfromfile", "net.host", r"C:\value.txt") == \
        (1, "", "Length of parameter value is too big (8092)\n")
    assert run("setparamfromfile", "net.host", r"C:\VEMO") == (1, "", "File 'C:\\VEMO; is not a regular file.\n")

    stop(device)
    start(device, "-ignoresetupini")
    assert run("newinstance", "net.dev%") == \
        (3, "0\n", "Error: cannot commit transaction: Cannot write local profile.\n")


def test_what_survives_a_restart(device):
    start(device)
    transact("newuserinstance <net.dev%>", "newinstance <net.dev%>", "newgroupinstance <net.dev%>",
             "set net.dev1.ip <local>", "setgroupvalue net.dev2.ip <group>", "setuservalue net.host <user>")
    uuids = [ask(f"get net.dev{number}.uuid") for number in range(3)]
    assert all(re.fullmatch("7b[0-9a-f]{16}2d[0-9a-f]{8}2d[0-9a-f]{2}", uuid) for uuid in uuids)
    actions = device.path("z_cfgstored_path")
    assert (actions / "1").read_bytes() == b"apply net\r\n" * 6

    assert stop(device) == 1
    assert (actions / "0").read_bytes() == b"apply net\r\n"
    start(device)
    assert [ask(f"getinstancenr net.dev% {uuid}") for uuid in uuids] == [None, "0", "1"]
    assert [ask(f"get net.{name}") for name in ("dev0.ip", "dev1.ip", "host")] == ["local", "group", "box"]

    transact("groupsettingscleanup")
    assert ask("numinstances net.dev%") == "1"
    assert (actions / "1").read_bytes() == b"apply net\r\n" * 7


def test_start_up_repairs_the_profiles(device):
    damaged = "<net> host=<kept> <old%></old%> <old0></old0> <dev4> ip=<a> </dev4> </oops>"
    device.write("setup_ini", damaged)
    device.write("group_ini", "<net> <dev9> ip=<b> </dev9> </net>")
    start(device, "-save")
    assert ask("numinstances net.old%") == "1" and ask("get net.dev0.uuid") is None
    stop(device)

    start(device)
    assert [ask(f"get net.{name}") for name in ("host", "dev0.ip", "dev1.ip")] == ["kept", "a", "b"]
    assert ask("numinstances net.old%") is None
    assert ask("vget net.dev0.uuid.value") in device.path("setup_ini").read_text()
    assert ask("vget net.dev1.uuid.groupvalue") in device.path("group_ini").read_text()
    assert device.path(r"D:\data\setup.ini.damaged").read_text() == damaged
    assert r"Unable to parse D:\data\setup.ini" in device.log


def test_options(device):
    profile = device.write("setup_ini", "<net> host=<saved> <dev0> uuid=<7b> </dev0> </net>")
    for options, host, instances, committed in [("-signal -pipe x", "saved", "1", "1"),
                                                ("nonsense", "box", "0", "1"),
                                                ("-IgnoreSetupIni", "box", "0", None),
                                                ("-resetdefaults", "box", "0", "1")]:
        assert "saved" in profile.read_text()
        start(device, options)
        assert (ask("get net.host"), ask("numinstances net.dev%")) == (host, instances), options
        assert transact("setgroupvalue userinterface.keyboard.layout <de>", "groupsettingscleanup") == committed
        stop(device)
    assert profile.read_text() == ""

    device.write(r"C:\own.conf", "<cfgstored><portnumber>value=<7100></portnumber></cfgstored>")
    device.write(r"C:\own.def", "<own>value=<1></own>")
    start(device, r"-configfile C:\own.conf -cfgstoredef C:\own.def")
    assert exchange(7101, b"get own\n") == b"ACK <1>\n"

    usage = device.run("cfgstored", "-h")
    assert usage.returncode == 0 and usage.stderr.startswith("Usage: cfgstored [-save]")
    assert device.run("cfgstored", "-configfile", r"C:\none.conf").returncode == 255


@pytest.mark.device(windows="older")
def test_older_systems_take_their_files_from_the_configuration(device):
    device.write("cfgstored4_conf", r"<cfgstored><local_profile>value=<E:\own.ini></local_profile></cfgstored>")
    start(device)
    transact("set net.host <a>", "setgroupvalue net.host <b>")
    assert "host=<a>" in device.path(r"E:\own.ini").read_text()
    assert "host=<b>" in device.path(r"D:\data\group.ini").read_text()


def test_installation(device):
    order = r"HKLM\System\CurrentControlSet\Control\ServiceGroupOrder"
    many = [f"Group {number}" for number in range(300)]
    device.registry.set(order, "List", ["tdi", *many])
    for _ in range(2):
        assert device.run("cfgstored", "-uninstall").returncode == 0
        wait_until(lambda: device.service("cfgstored").state is None, "the service to go")
        assert device.run("cfgstored", "-install").returncode == 0
        assert device.registry.get(order, "List") == ["VEMOSERVICES_CONFIG", "tdi", "VEMOSERVICES", *many]
    assert device.run("cfgstored", "-install").returncode == 1


def test_a_refused_port_is_tried_again_until_it_is_free_or_a_stop(device):
    # A connection of a former run holds a port in the same way, only that Wine does not.
    for port, refusal in ((READ_WRITE, "Trouble opening socket. Try again."),
                          (READ_ONLY, "Trouble opening get socket. Try again.")):
        with socket.create_server(("127.0.0.1", port)):
            start(device)
            device.wait_for_log(refusal)
        assert ask("get net.host") == "box" and device.log.count(refusal) == 1
        assert stop(device) == 1
    with socket.create_server(("127.0.0.1", READ_WRITE)):
        start(device)
        wait_until(lambda: device.log.count("Trouble opening socket. Try again.") == 2, "the refusal")
        assert stop(device) == 1
    assert "not running" not in device.log


def test_keymap_and_password_files(device):
    folder = device.path(r"C:\wfs")
    folder.mkdir(exist_ok=True)
    md5sum = device.double("md5sum_exe", output="the checksum")
    start(device)
    transact("set userinterface.keyboard.layout <de>", "set userinterface.user0.password <1234567890123>",
             "set userinterface.user0.password_enabled <true>")
    assert [call.command_line for call in md5sum.calls] == [r"C:\VEMO\tools\md5sum.exe /wfs/systemkey"]
    assert {file.name: file.read_text() for file in folder.iterdir()} == \
        {"syskeymap": "de", "systemkey": "1234567890123", "systemmd5": "the checksum"}

    transact("resetvalue userinterface.user0.password_enabled")
    assert [file.name for file in folder.iterdir()] == ["syskeymap"]


def test_a_checksum_tool_that_hangs_holds_up_no_reader_and_is_ended(device):
    device.path(r"C:\wfs").mkdir(exist_ok=True)
    md5sum = device.double("md5sum_exe", hold=True)
    start(device)
    replies = []
    committer = threading.Thread(target=lambda: replies.append(transact(
        "set userinterface.user0.password <1234567890123>", "set userinterface.user0.password_enabled <true>")))
    committer.start()
    md5sum.wait_for_calls(1)
    assert ask("get userinterface.user0.password_enabled") == "true"
    assert device.processes("md5sum"), "the reader was answered while the tool still ran"
    committer.join()
    assert replies == ["1"] and not device.processes("md5sum")
    assert "The checksum command did not end in time" in device.log


def lead_elsewhere(folder):
    elsewhere = folder.with_name("elsewhere")
    elsewhere.mkdir()
    folder.rmdir()
    folder.symlink_to(elsewhere)
    return elsewhere


def open_to_all(folder):
    # What Wine keeps of an entry that lets everyone write: the folder's mode.
    folder.chmod(0o777)
    return folder


@pytest.mark.parametrize("spoil", [lead_elsewhere, open_to_all])
def test_a_device_folder_that_others_control_gets_no_file_and_loses_none(device, spoil):
    folder = device.path(r"C:\wfs")
    folder.mkdir(exist_ok=True)
    elsewhere = spoil(folder)
    kept = elsewhere / "systemkey"
    kept.write_text("kept")
    md5sum = device.double("md5sum_exe", output="the checksum")
    start(device)
    transact("set userinterface.keyboard.layout <de>", "set userinterface.user0.password <1234567890123>",
             "set userinterface.user0.password_enabled <true>")
    transact("resetvalue userinterface.user0.password_enabled")
    assert [file.name for file in elsewhere.iterdir()] == ["systemkey"] and kept.read_text() == "kept"
    assert not md5sum.calls and "is not a plain folder of the administrators" in device.log


def test_bad_input_and_bad_clients_harm_nobody_else(device):
    device.write("setup_ini", "<deep>" * 1_000_000)
    start(device, definition=DEFINITION + f"<big>value=<{'x' * 1_000_000}></big>")

    with connect(READ_ONLY) as stalled, connect(READ_ONLY) as deaf:
        stalled.sendall(b"get net.ho")
        deaf.sendall(b"vlist\n" * 100)
        assert deaf.recv(1, socket.MSG_PEEK)

        long = b"a" * 100_000
        replies = exchange(READ_WRITE, b"tran start\n%b\nget %b\nset net.host <%b> 1\nset net.host <a> %b\n"
                                       b"newinstance <%b> 1\nget net.host\n" % ((long,) * 5))
        assert [reply[:3] for reply in replies.splitlines()] == [b"ACK", *[b"NAK"] * 5, b"ACK"]
        for port in (READ_WRITE, READ_ONLY):
            assert exchange(port, random.Random(port).randbytes(100_000)).startswith(b"NAK")

        assert transact("set net.host <served>")
        stalled.sendall(b"st\n")
        assert stalled.recv(100) == b"ACK <served>\n"
        assert stop(device) == 1


def test_an_idle_writer_holds_up_neither_readers_nor_a_stop(device):
    start(device)
    with connect(READ_WRITE) as idle:
        replies = idle.makefile("rb")
        idle.sendall(b"tran start\n")
        transaction = replies.readline().split()[-1].rstrip(b">")
        idle.sendall(b"set net.host <never committed> %b\n" % transaction)
        assert replies.readline().startswith(b"ACK")
        idle.sendall(b"tran comm")

        readers = [threading.Thread(target=lambda: answers.append(ask("get net.host"))) for _ in range(8)]
        answers = []
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join()
        assert answers == ["box"] * 8
        assert stop(device) == 1
        assert replies.read() == b"", "the stop ends the writer's connection"

    device.service("cfgstored").start()
    assert ask("get net.host") == "box"


def test_a_writer_that_takes_no_reply_is_dropped_in_time_even_at_a_stop(device):
    # A reply larger than all that the system buffers on its way.
    start(device, definition=DEFINITION + f"<big>value=<{'x' * 32_000_000}></big>")
    for stalled in range(2):
        with connect(READ_WRITE) as deaf:
            deaf.sendall(b"tran start\nset net.host <never committed> 1\nvlist\n")
            assert deaf.recv(1, socket.MSG_PEEK), "the replies have begun"
            if stalled == 0:
                with Connection(READ_WRITE) as writer:  # served once the stalled one is dropped
                    assert writer.ask("tran start") == "Transaction ID: 2"
            else:
                assert stop(device) == 1


def test_readers_see_only_what_is_committed(device):
    start(device)
    transact("newinstance <net.dev%>")
    reads = b"numinstances net.dev%\nget net.dev1.uuid\nnodelist net\nnodelist net.dev0\nvlist\nexit\n"
    committed = exchange(READ_ONLY, reads)
    with connect(READ_WRITE) as writer:
        replies = writer.makefile("rb")
        writer.sendall(b"tran start\n")
        transaction = replies.readline().split()[-1].rstrip(b">")
        for request in (b"newinstance <net.dev%>", b"set net.dev0.ip <1.2.3.4>", b"delinstance <net.dev0>"):
            writer.sendall(b"%b %b\n" % (request, transaction))
            assert replies.readline().startswith(b"ACK"), request
        writer.sendall(b"numinstances net.dev%\n")
        assert replies.readline() == b"ACK <2>\n", "the writer sees its own new instance"

        assert exchange(READ_ONLY, reads) == committed
        writer.sendall(b"tran discard %b\n" % transaction)
        assert replies.readline().startswith(b"ACK")
        assert exchange(READ_ONLY, reads) == committed


@pytest.mark.timeout(900)
@pytest.mark.parametrize("seed", range(4))
def test_no_acknowledged_commit_is_lost_when_the_daemon_is_killed(device, seed):
    chance, acknowledged = random.Random(seed), 0

    def commit_until_killed(connection, first):
        nonlocal acknowledged
        replies = connection.makefile("rb")
        try:
            for transaction in range(1, 1 << 30):
                number = first + transaction
                connection.sendall(b"tran start\nset net.host <%d> %x\nsetgroupvalue net.host <%d> %x\ntran commit %x\n"
                                   % (number, transaction, number, transaction, transaction))
                if [replies.readline() for _ in range(4)][-1] != b"ACK <%x>\n" % transaction:
                    return
                acknowledged = number
        except OSError:
            return

    start(device)
    transact("set net.host <0>", "setgroupvalue net.host <0>")
    service = device.service("cfgstored")
    service.kill()
    service.start()
    for _ in range(50):
        with connect(READ_WRITE) as connection:
            writer = threading.Thread(target=commit_until_killed, args=(connection, acknowledged))
            writer.start()
            writer.join(chance.uniform(0, 0.1))
            service.kill()
            # Wine does not always close the connections of a killed process.
            with contextlib.suppress(OSError):
                connection.shutdown(socket.SHUT_RDWR)
            writer.join()
        service.start()
        for layer in ("value", "groupvalue"):
            assert int(ask(f"vget net.host.{layer}")) - acknowledged in (0, 1)
    assert acknowledged > 0
    assert "Unable to parse" not in device.log
