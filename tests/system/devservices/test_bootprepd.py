"""The boot service's start-up sequence and pipe, with the real store and doubles for the outside tools."""
import re
import shutil
from ctypes import c_uint32, c_uint64

import pytest

from harness.probe import wide_text
from harness.waiting import wait_until

SERVICES = ["cfgstored", "bootprepd"]
GENERIC_READ, OPEN_EXISTING = 0x80000000, 3


def boot_sequence(device):
    """Lets the service begin and waits until it serves its pipe."""
    device.write("systeminfo_ini")
    wait_until(lambda: device.path("bootprepd_running_ini").exists(), "the running marker")


def action_files(device):
    folder = device.path("z_cfgstored_path")
    return sorted(file.name for file in folder.iterdir()) if folder.exists() else []


# Wine keeps a folder's access list as its modes: one that lets others write is one that everyone may change.
@pytest.mark.parametrize("service, running, folders", [
    ("bootprepd", "bootprepd_running_ini", [r"Z:\cfgstored", r"Z:\states", r"Z:\sessprepd"]),
    ("rmagent_service", "rmagent_running_ini", [r"Z:\states"]),
])
def test_the_services_folders_are_the_administrators_also_where_a_user_made_them(make_device, service, running,
                                                                                  folders):
    device = make_device(services=["cfgstored", service], boot=False)
    folders = [device.path(folder) for folder in folders]
    for folder in folders:
        folder.mkdir()
        folder.chmod(0o777)
    device.boot()
    device.write("systeminfo_ini")
    wait_until(lambda: device.path(running).exists(), "the running marker")
    assert [folder.name for folder in folders if folder.stat().st_mode & 0o002] == []


@pytest.mark.device(services=SERVICES)
def test_committed_settings_reach_the_configuration_tool_once(device):
    hostcfg, domain = device.double("hostcfg_exe"), device.double("domain_exe")
    boot_sequence(device)
    assert [call.arguments for call in hostcfg.calls] == [["-a", "boot"]]
    assert not domain.calls

    device.store.set({"userinterface.keyboard.layout": "de", "network.interfaces.ethernet.device0.usedhcp": False})
    assert action_files(device)
    device.call_pipe("bootprepd", b"254")
    assert len(hostcfg.calls) == 2
    assert hostcfg.calls[1].arguments in (["keyboard;network;"], ["network;keyboard;"])
    assert action_files(device) == []

    # Nothing collected: nothing to apply.
    device.call_pipe("bootprepd", b"254\t")
    assert len(hostcfg.calls) == 2


@pytest.mark.device(services=SERVICES)
def test_user_management_requests_collect_dedupe_and_mark_their_end(device):
    hostcfg = device.double("hostcfg_exe")
    boot_sequence(device)
    device.write(r"Z:\cfgstored\1", "BOOTPREPD:display\r\nagent:restart\r\nbootprepd:time zone & region\r\n")
    device.write(r"Z:\cfgstored\2", "bootprepd:Display\nbootprepd:\n")
    device.call_pipe("bootprepd", b"253\t")
    # The tool reads the items from its command line as they stand.
    assert hostcfg.calls[-1].command_line.endswith(r"\hostcfg.exe -a usermanagement display;time zone & region;;")
    assert device.path("hostcfg_ended_txt").exists() and action_files(device) == []

    device.path("hostcfg_ended_txt").unlink()
    device.call_pipe("bootprepd", b"253\t")
    assert len(hostcfg.calls) == 2 and device.path("hostcfg_ended_txt").exists()

    device.call_pipe("bootprepd", b"255\t".ljust(1024, b"\0"))
    assert hostcfg.calls[-1].arguments == []


@pytest.mark.device(services=SERVICES)
def test_an_action_file_that_cannot_be_opened_waits_for_the_next_request(device):
    hostcfg = device.double("hostcfg_exe")
    boot_sequence(device)
    held = device.write(r"Z:\cfgstored\held", "bootprepd:network\r\n")
    handle = device.probe.kernel32.CreateFileW(r"Z:\cfgstored\held", GENERIC_READ, 0, None, OPEN_EXISTING, 0, None)
    device.call_pipe("bootprepd", b"254")
    assert held.exists() and len(hostcfg.calls) == 1
    device.probe.kernel32.CloseHandle(handle.pointer)
    device.call_pipe("bootprepd", b"254")
    assert hostcfg.calls[-1].arguments == ["network;"] and not held.exists()


@pytest.mark.device(services=SERVICES)
@pytest.mark.parametrize("taken", ["open to everyone", "a link"])
def test_action_files_that_anyone_could_have_made_stay_where_they_are(device, taken):
    hostcfg = device.double("hostcfg_exe")
    boot_sequence(device)
    folder = device.path("z_cfgstored_path")
    planted = device.write(r"Z:\elsewhere\1", "bootprepd:-a usermanagement\r\n")
    if taken == "a link":
        # Where the RAM drive lets users write, one may put a link in the store's folder's place.
        shutil.rmtree(folder)
        folder.symlink_to(planted.parent)
    else:
        shutil.copy(planted, folder)
        folder.chmod(0o777)
    device.call_pipe("bootprepd", b"254")
    assert len(hostcfg.calls) == 1 and planted.exists() and (folder / "1").exists()
    assert "cfgstored is not a plain folder of the administrators; its files stay as they are" in device.log


@pytest.mark.device(services=SERVICES)
def test_bad_requests_are_refused_and_the_pipe_goes_on(device):
    hostcfg = device.double("hostcfg_exe")
    boot_sequence(device)
    device.write(r"Z:\cfgstored\1", "bootprepd:network\r\n")
    for request in (b"256", b"hello", b"", b"2" * 3000):
        device.call_pipe("bootprepd", request)
    assert len(hostcfg.calls) == 1 and action_files(device) == ["1"]
    assert "Ignored a pipe request with the code 256" in device.log
    device.wait_for_log("Refused a pipe request")
    device.call_pipe("bootprepd", b"254")
    assert hostcfg.calls[-1].arguments == ["network;"]


@pytest.mark.device(services=SERVICES)
def test_domain_markers_clear_the_automatic_logon_and_start_the_domain_tool(device):
    domain = device.double("domain_exe")
    winlogon = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
    for name, value in (("AutoAdminLogon", "1"), ("DefaultUserName", "user")):
        device.registry.set(winlogon, name, value, view=64)
    for marker in ("join_domain_ini", "reset_domain_ini"):
        device.write(marker)
    boot_sequence(device)
    assert len(domain.wait_for_calls(2)) == 2 and all(call.arguments == [] for call in domain.calls)
    assert device.registry.get(winlogon, "AutoAdminLogon", view=64) == "0"
    assert device.registry.get(winlogon, "DefaultUserName", view=64) == ""
    assert device.path("join_domain_ini").exists() and device.path("reset_domain_ini").exists()


@pytest.mark.device(services=SERVICES)
def test_stops_while_it_waits_for_the_system_information_and_while_it_serves(device):
    service = device.service("bootprepd")
    service.wait_for("running")
    service.control(1)
    service.wait_for("stopped", timeout=10)
    assert not device.path("bootprepd_running_ini").exists()

    service.start()
    boot_sequence(device)
    service.stop()
    assert not device.processes("bootprepd")


@pytest.mark.device(services=SERVICES)
def test_the_agent_products_first_boot_keeps_the_first_backup_of_the_logon_value(device):
    generator = device.double("vemo_tc_cert_generator_exe")
    winlogon, backup = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon", r"HKLM\SYSTEM\VEMO\BKP"
    device.registry.set(backup, "DisableCAD", 0)
    device.registry.set(winlogon, "DisableCAD", 1, view=64)
    device.write("firstboot_ini")
    boot_sequence(device)
    assert [call.arguments for call in generator.calls] == [[r"C:\VEMO\etc\tc_cert.conf"]]
    assert generator.calls[0].command_line.count('"') == 4
    assert not device.path("firstboot_ini").exists()
    assert device.registry.get(backup, "DisableCAD") == 0 and device.registry.get(winlogon, "DisableCAD", view=64) == 1

    device.restart()
    boot_sequence(device)
    assert device.registry.get(winlogon, "DisableCAD", view=64) == 0 and device.registry.get(backup, "DisableCAD") is None


@pytest.mark.device(services=SERVICES)
def test_other_products_get_their_boot_menu_back_and_a_copy_of_the_definitions(device):
    for view in (32, 64):
        device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "ES", view=view)
    device.write("default_lst", "title VEMO\r\n")
    device.write("menu_lst", "title firmware tool\r\n")
    device.path("cfgstoredef_gz").unlink(missing_ok=True)
    boot_sequence(device)
    assert device.path("menu_lst").read_bytes() == b"title VEMO\r\n"
    assert device.path("cfgstoredef_gz").read_bytes()[:2] == b"\x1f\x8b"


@pytest.mark.device(services=SERVICES)
def test_the_reset_passwords_key_is_for_system_and_administrators_alone(device):
    machine, read_control, view_64, dacl, revision = 0x80000002, 0x20000, 0x100, 4, 1
    # Wine keeps no access list of a key across its restarts, so the installation's own is taken again here.
    assert device.run("bootprepd", "-i").stdout.startswith("Install bootprepd service.")
    api, key = device.probe.advapi32, c_uint64()
    assert api.RegOpenKeyExW(machine, r"SYSTEM\VEMO\bootprepd", 0, read_control | view_64, key) == 0
    descriptor, size, sddl, text = bytearray(4096), c_uint32(4096), c_uint64(), bytearray(2048)
    assert api.RegGetKeySecurity(key.value, dacl, descriptor, size) == 0
    api.RegCloseKey(key.value)
    assert api.ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, revision, dacl, sddl, None)
    device.probe.kernel32.lstrcpyW(text, sddl.value)
    access_list = wide_text(text)
    assert access_list.startswith("D:P") and sorted(re.findall(r";;;(\w+)\)", access_list)) == ["BA", "SY"]
