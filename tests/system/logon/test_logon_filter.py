"""The credential provider filters, called by a small logon host."""
import socket
import threading

import pytest

from harness.layout import PROGRAM_BITS
from harness.registry import EXPAND_SZ

LOGON, UNLOCK, CREDENTIAL_DIALOG = 1, 2, 4
SERVER_PROVIDER, OTHER, UNREGISTERED = ("{6E0D4B29-15A7-4C8E-9F32-A0B7C5D81E64}",
                                        "{ABCDEF01-0002-0003-0405-060708090A0B}",
                                        "{ABCDEF02-0002-0003-0405-060708090A0B}")
SAVED = r"HKLM\SYSTEM\VEMO\CredentialProviders"

both_widths = pytest.mark.parametrize("dll", ["LogonFilter", pytest.param("LogonFilter64", marks=pytest.mark.win64)])


def server_key(clsid):
    return rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}\InProcServer32"


def view_of(dll):
    """The registry view in which a filter, loaded by a host of its own width, finds the providers."""
    return 64 if dll.endswith("64") else PROGRAM_BITS


def start_filter(device, *providers, dll="LogonFilter", scenario=LOGON):
    host = device.program_64("filter_host") if dll.endswith("64") else "filter_host"
    return device.start(host, rf"C:\VEMO\bin\{dll}.dll", scenario, *providers)


def allowed(device, *providers, **options):
    host = start_filter(device, *providers, **options)
    assert host.wait() == 0
    return host.stdout


def open_window(device):
    """Under Wine, a restart that is not forced shows only in this: it ends the programs that have a window."""
    program = device.start("front_window")
    device.desktop.window(title="front")
    return program


def session_gate(device):
    device.write("sessgate_running_ini")
    return device.pipe_double("SessGate", reply=b"0")


@pytest.mark.widths
@both_widths
def test_providers_are_wrapped_once_and_only_a_first_run_restarts(make_device, dll):
    device = make_device()
    gate = session_gate(device)
    device.registry.set(server_key(OTHER), "", r"%SystemRoot%\other.dll", view=view_of(dll), kind=EXPAND_SZ)
    own_server = device.registry.raw(server_key(OTHER), "", view_of(dll))
    program = open_window(device)
    start_filter(device, UNREGISTERED, OTHER, dll=dll)
    program.wait()
    assert gate.requests == ["255".encode("utf-16-le").ljust(2048, b"\0")]
    assert f"Unable to get the credential provider infos for {UNREGISTERED}" in device.log

    device.restart()
    gate, program = session_gate(device), open_window(device)
    assert allowed(device, OTHER, dll=dll) == "1" and not gate.requests
    device.registry.set(server_key(SERVER_PROVIDER), "", "late.dll", view_of(dll))
    assert allowed(device, OTHER, SERVER_PROVIDER, dll=dll) == "11" and program.returncode is None

    servers = [device.registry.get(server_key(clsid), "", view_of(dll)) for clsid in (OTHER, SERVER_PROVIDER)]
    assert servers == ["LogonWrap.dll"] * 2
    assert device.registry.raw(SAVED, OTHER) == own_server
    assert device.registry.values(SAVED + r"\Permissions") == {OTHER: OTHER, SERVER_PROVIDER: SERVER_PROVIDER}


@pytest.mark.widths
@both_widths
def test_a_provider_that_names_the_wrapper_in_other_letters_is_left_as_it_is_and_not_served(make_device, dll):
    device = make_device()
    session_gate(device)
    device.write("CpFilterFirstRunDone_ini")
    own = r"C:\windows\system32\LOGONWRAP.DLL"
    device.registry.set(server_key(OTHER), "", own, view=view_of(dll))
    # The host goes on to make the provider through COM and start it, as the logon screen does.
    host = start_filter(device, "--start", OTHER, dll=dll)
    assert host.wait() == 0
    class_not_available = "80040111"
    assert host.stdout.split() == ["1", class_not_available]
    assert device.registry.get(server_key(OTHER), "", view_of(dll)) == own
    assert device.registry.get(SAVED, OTHER) is None


def test_a_provider_that_cannot_be_repointed_does_not_restart_the_device(device):
    device.registry.set(server_key(OTHER), "", "other.dll")
    device.write("sessgate_running_ini")
    # The filter tells the session service between saving and re-pointing.
    device.pipe_double("SessGate", reply=lambda _: device.registry.delete(server_key(OTHER)))
    program = open_window(device)
    assert allowed(device, OTHER) == "1" and program.returncode is None
    assert "Unable to set registry default value for" in device.log


@pytest.mark.widths
@both_widths
def test_only_the_servers_provider_is_left_where_the_setting_says_so(make_device, dll):
    device = make_device()
    assert allowed(device, OTHER, SERVER_PROVIDER, dll=dll) == "11"
    device.store.set({"auth.login.vemokrt": "TRUE"})
    # The 64-bit build restricts nothing.
    flags = ["01", "01", "11"] if dll == "LogonFilter" else ["11"] * 3
    assert [allowed(device, OTHER, SERVER_PROVIDER, dll=dll, scenario=scenario)
            for scenario in (LOGON, UNLOCK, CREDENTIAL_DIALOG)] == flags
    device.service("cfgstored").stop()
    assert allowed(device, OTHER, SERVER_PROVIDER, dll=dll) == "11"


@pytest.mark.device(services=[])
def test_a_store_and_a_session_service_that_take_the_question_and_never_answer_hold_the_logon_only_for_a_while(
        device):
    # That each wait ends at its bound is measured by the logon host's unit test: here a filter's call holds its
    # host some 15 s beyond the two waits whatever the store and the service do, which hides them.
    device.registry.set(server_key(OTHER), "", "other.dll")
    device.write("sessgate_running_ini")
    never = threading.Event()
    gate = device.pipe_double("SessGate", reply=lambda _: never.wait(300) and None)
    with socket.create_server(("127.0.0.1", 7001)):
        try:
            assert allowed(device, OTHER, SERVER_PROVIDER) == "11"
        finally:
            never.set()
    assert len(gate.requests) == 1 and "Can not connect to cfgstored!" not in device.log


@pytest.mark.device(services=[])
def test_a_logon_cleans_up_and_trims_only_a_large_log_that_nobody_holds(device):
    def log_size_after_logon(size):
        log = device.write("xplog_txt", b"\xff\xfe".ljust(size, b" "))
        allowed(device, dll="LogonFilter64")
        return log.stat().st_size

    limit = 2 * 1024 * 1024
    leftover = device.write(r"C:\WebConnect\deep\file")
    assert [log_size_after_logon(size) for size in (limit, limit + 1)] == [limit, 2]
    assert not leftover.parent.parent.exists()

    read, share_all, open_existing = 0x80000000, 7, 3
    device.probe.kernel32.CreateFileW(r"C:\VEMO\upd\xplog.txt", read, share_all, None, open_existing, 0, None)
    assert log_size_after_logon(100) == 100


@pytest.mark.device(services=[])
def test_a_logon_folder_that_a_user_made_becomes_the_administrators(device):
    folder = device.path("z_logon_folder")
    folder.mkdir()
    # Wine keeps a folder's access list as its modes.
    folder.chmod(0o777)
    allowed(device)
    assert folder.stat().st_mode & 0o002 == 0


def test_a_finished_update_restarts_the_device_once(device):
    marker = device.write("part_upd_final_reboot_ini")
    program = open_window(device)
    start_filter(device)
    program.wait()
    assert not marker.exists()


@pytest.mark.device(services=[], windows="older")
def test_an_older_system_trims_its_configured_log_by_the_size_at_the_installations_place(device):
    device.write(r"C:\VEMO\etc\vemo.conf", b"<VEMO>C:\\Other</VEMO>\r\n")
    large = 2 * 1024 * 1024 + 1
    for measured, emptied in [(100, False), (large, True)]:
        device.write(r"C:\VEMO\upd\xplog.txt", b"\xff\xfe".ljust(measured, b" "))
        configured = device.write(r"C:\Other\upd\xplog.txt", b"\xff\xfe".ljust(large, b" "))
        allowed(device, dll="LogonFilter64")
        assert (configured.stat().st_size < large) == emptied, measured
