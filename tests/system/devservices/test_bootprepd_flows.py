"""The boot service's marker flows, each ending in one restart, with the outside tools recorded."""
import contextlib
import re

import pytest

from harness.waiting import wait_until
from harness.write_filter import WriteFilter

SERVICES = ["cfgstored", "bootprepd"]
TOOLS = ("hostcfg_exe", "format_com", "screenprobe_exe", "stampsave_exe", "sectorkit_exe", "wincfgclient_exe",
         "vemo_tc_cert_generator_exe", "MachineFacts_exe", "eraser_exe", "afterpatch_exe", "devctl_exe", "net",
         "fbwfmgr", "domain_exe")
WINLOGON = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
BACKUP = r"HKLM\SYSTEM\VEMO\BKP"
PASSWORDS = r"HKLM\SYSTEM\VEMO\bootprepd"
# Where Wine keeps the name that the next boot takes, in capitals.
HOST_NAME = r"HKLM\SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName"
QUELLAN = "<ProductName>Quellan</ProductName>\r\n"
CONF = r"C:\VEMO\etc\tc_cert.conf"


def record_tools(device, **scripts):
    return {tool: device.double(tool, **scripts.get(tool, {})) for tool in TOOLS}


def programs(device, leave_out=("netsh",)):
    return [(call.program, call.arguments) for call in device.calls if call.program not in leave_out]


def run_flow(device):
    """Releases the start-up sequence, whose flow must take the device down."""
    device.write("logon_disp_message_ini")
    device.write("systeminfo_ini")
    device.wait_until_down(timeout=180)


@contextlib.contextmanager
def flow_held_at(device, tool):
    """Runs the flow up to the tool, which holds it while the block runs; then the flow goes on to its restart."""
    tool.script(hold=True)
    device.write("logon_disp_message_ini")
    device.write("systeminfo_ini")
    tool.wait_for_calls(1)
    yield
    tool.release()
    device.wait_until_down(timeout=180)


def boot_again(device, restarted=False):
    """The next boot runs no flow: the device stays up and the service reaches its pipe."""
    if not restarted:
        device.restart()
    device.write("systeminfo_ini")
    wait_until(lambda: device.path("bootprepd_running_ini").exists(), "the running marker")
    assert not device.went_down


def scrambled(device, password):
    form, text = device.probe.libhostutil.ica_encrypt(password), bytearray(1024)
    device.probe.kernel32.lstrcpyA(text, form.pointer)
    return bytes(text).split(b"\0")[0].decode()


RESET_CALLS = [
    ("format", ["e:", "/FS:NTFS", "/V:CONFIG", "/C", "/y", "/x"]),
    ("format", ["f:", "/FS:NTFS", "/V:USER", "/C", "/q", "/y", "/x"]),
    ("screenprobe", []),
]
RESET_END = [
    ("wincfgclient", ["setparam", "system.fbwf.enablefbwf", "true"]),
    ("vemo_tc_cert_generator", [CONF]),
    ("machinefacts", []),
]


@pytest.mark.device(services=SERVICES)
def test_a_factory_reset_empties_the_profiles_and_resets_the_accounts(device):
    tools = record_tools(device)
    WriteFilter(device, on=True)
    passwords = {"administrator": 'Adm1n pass&"word', "user": "us er"}
    device.registry.set(PASSWORDS, "AdministratorResetPassword", scrambled(device, passwords["administrator"]))
    device.registry.set(PASSWORDS, "UserResetPassword", scrambled(device, passwords["user"]))
    device.store.set({"userinterface.keyboard.layout": "de"})
    device.write("machinefacts_ini", QUELLAN)
    device.write("d_data_version_ini", "factory 1.0")
    device.write("version_ini", "installed 2.0")
    device.write("resetfirmware_ini")
    # The reset's last tool holds the flow while the store is asked: it must have forgotten the old settings, and its
    # next commit must not write them back.
    with flow_held_at(device, tools["MachineFacts_exe"]):
        assert device.store.get("userinterface.keyboard.layout") == "us"
        device.store.set({"userinterface.language": "de_DE"})
        profile = device.path("setup_ini").read_text()
        assert "de_DE" in profile and "keyboard" not in profile

    accounts = [("net", ["user", account, password]) for account, password in passwords.items()]
    commits = [("fbwfmgr", ["/commit", "c:", rf"\WINDOWS\system32\config\{file}"]) for file in ("SAM", "SAM.LOG")]
    assert programs(device, leave_out=("netsh", "fbwflib")) == RESET_CALLS + accounts + commits + RESET_END
    assert device.path("group_ini").read_bytes() == b""
    assert device.path("machinefacts_ini").read_text() == QUELLAN.replace("\r\n", "\n")
    assert not device.path("C_Temp_machinefacts_ini").exists()
    assert device.path("version_ini").read_text() == "factory 1.0"
    assert not device.path("resetfirmware_ini").exists()
    assert not any(password in device.log for password in passwords.values())

    boot_again(device)
    assert device.store.get("userinterface.keyboard.layout") == "us"
    assert device.store.get("userinterface.language") == "de_DE"


@pytest.mark.device(services=SERVICES)
def test_a_reset_without_passwords_leaves_the_accounts_alone(device):
    record_tools(device)
    filter_ = WriteFilter(device, on=False)
    device.write("machinefacts_ini", "<ProductName>other</ProductName>")
    device.write("resetfirmware_ini")
    run_flow(device)
    assert programs(device, leave_out=("netsh", "fbwflib")) == RESET_CALLS + RESET_END
    assert filter_.switches == ["enable"]
    assert "No reset password is provided for the account administrator" in device.log


@pytest.mark.device(services=SERVICES)
def test_a_snapshot_stages_the_firmware_and_switches_the_boot_loader(device):
    record_tools(device)
    device.store.set({"firmware_snapshot.custom_firmware_name": "Lab <2> & co", "firmware_snapshot.leavedomain": True})
    device.write("machinefacts_ini", QUELLAN)
    staged = {"sys_bin": "kernel", "sysrd_gz": "ramdisk", "sccmup_lst": "list", "version_ini": "3.1"}
    for key, content in staged.items():
        device.write(key, content)
    device.write("fwup_lst", "firmware tool")
    device.write("menu_lst", "normal")
    device.registry.set(WINLOGON, "DisableCAD", 0, view=64)
    for marker in ("snapshot_ini", "newfw_ini"):
        device.write(marker)
    run_flow(device)

    assert programs(device) == [("devctl", ["4", r"PCI\VEN_8086&DEV_27A6"]),
                                ("devctl", ["6", r"PCI\VEN_8086&DEV_27AE"]), ("eraser", [])]
    assert device.path("firmwarename_ini").read_bytes() == b"<FirmwareName>Lab <2> & co</FirmwareName>\n"
    assert device.path("menu_lst").read_text() == "firmware tool"
    assert {key: device.path("update_" + key).read_text() for key in staged} == staged
    assert not device.path("snapshot_ini").exists() and device.path("newfw_ini").exists()
    assert "Start bootprepd.exe" not in device.log, "the log of the device's life goes"

    device.path("newfw_ini").unlink()
    device.restart()
    assert device.registry.get(WINLOGON, "DisableCAD", view=64) == 1 and device.registry.get(BACKUP, "DisableCAD") == 0
    assert device.registry.get(r"HKLM\SYSTEM\CurrentControlSet\Services\intelppm", "Start") == 4
    # The agent product puts the value back at its next boot.
    boot_again(device, restarted=True)
    assert device.registry.get(WINLOGON, "DisableCAD", view=64) == 0 and device.registry.get(BACKUP, "DisableCAD") is None
    assert "NetUnjoinDomain" not in device.log


@pytest.mark.device(services=SERVICES)
def test_a_reset_refuses_a_data_folder_that_is_something_else(device):
    # A format that failed left a file in the data folder's place. A plain "make the folder" would take it for the
    # folder made before; the reset's own way of making its folders sees that it is none.
    stray = r"C:\windows\system32\cmd.exe /c rd /s /q E:\data & echo stray> E:\data"
    record_tools(device, format_com={"run": stray})
    WriteFilter(device, on=False)
    device.write("machinefacts_ini", "<ProductName>other</ProductName>")
    device.write("resetfirmware_ini")
    run_flow(device)
    assert device.path(r"E:\data").is_file()
    assert r"CreateDirectory E:\data failed!" in device.log


@pytest.mark.device(services=SERVICES)
def test_the_second_snapshot_stage_cleans_up_and_installs_the_graphics_driver(device):
    # Exit code 1 of an update means done, once the system restarts.
    record_tools(device, devctl_exe={"exit_code": 1})
    filter_ = WriteFilter(device, on=False)
    device.write("fbwf_disabled_ini", "enable")
    device.write("machinefacts_ini", QUELLAN)
    for key in ("update_sys_bin", "update_sysrd_gz", "update_sccmup_lst", "update_version_ini", "snapshot2_ini"):
        device.write(key, "staged")
    device.registry.set(BACKUP, "DisableCAD", 0)
    device.registry.set(WINLOGON, "DisableCAD", 1, view=64)
    run_flow(device)

    inf = r"C:\VEMO\drivers\Quellan\igdlh.inf"
    assert programs(device, leave_out=("netsh", "fbwflib")) == [("devctl", ["2", r"PCI\VEN_8086&DEV_27A6"]), ("devctl", ["2", r"PCI\VEN_8086&DEV_27AE"]),
                                ("devctl", ["1", inf, r"PCI\VEN_8086&DEV_27A6"]),
                                ("devctl", ["1", inf, r"PCI\VEN_8086&DEV_27AE"])]
    assert filter_.switches == ["enable"] and not device.path("fbwf_disabled_ini").exists()
    assert not any(device.path(key).exists() for key in ("update_sys_bin", "update_version_ini", "snapshot2_ini"))

    boot_again(device)
    assert device.registry.get(WINLOGON, "DisableCAD", view=64) == 0 and device.registry.get(BACKUP, "DisableCAD") is None


@pytest.mark.device(services=SERVICES)
def test_new_firmware_resets_the_settings_and_takes_its_version_files(device):
    tools = record_tools(device)
    filter_ = WriteFilter(device, on=False)
    device.write("fbwf_disabled_ini", "disable")
    device.write("machinefacts_ini", "<ProductName>other</ProductName>")
    device.write("update_version_ini", "2.0")
    device.write("version_ini", "1.0")
    device.write(r"E:\data\vmo\old.txt", "old")
    device.registry.set(BACKUP, "DisableCADWasMissing", 1)
    device.registry.set(WINLOGON, "DisableCAD", 1, view=64)
    device.write("hostname_ini", "thin-07\r\nsecond line\r\n")
    for marker in ("newfw_ini", "resetsettings_ini"):
        device.write(marker)
    # Wine forgets the name at a restart, so it is read while the post-update tool holds the flow.
    with flow_held_at(device, tools["afterpatch_exe"]):
        assert device.registry.get(HOST_NAME, "ComputerName") == "THIN-07"

    assert programs(device, leave_out=("netsh", "fbwflib")) == (
        RESET_CALLS + RESET_END + [("afterpatch", []), ("machinefacts", [])])
    assert filter_.switches == ["enable"], "only the reset switched it on"
    assert device.path("version_ini").read_text() == "2.0" and device.path("d_data_version_ini").read_text() == "2.0"
    for gone in ("update_version_ini", "newfw_ini", "resetsettings_ini", "fbwf_disabled_ini", r"E:\data\vmo\old.txt",
                 "hostname_ini"):
        assert not device.path(gone).exists(), gone

    boot_again(device)
    assert device.registry.get(WINLOGON, "DisableCAD", view=64) is None, "it was missing before the backup"


@pytest.mark.device(services=SERVICES)
def test_new_firmware_keeps_a_version_file_that_it_could_not_copy(device):
    record_tools(device)
    device.write("update_version_ini", "2.0")
    device.write("newfw_ini")
    # Folders in the place of both targets make every copy fail.
    device.path("version_ini").mkdir(parents=True, exist_ok=True)
    device.path("d_data_version_ini").mkdir(parents=True, exist_ok=True)
    run_flow(device)
    assert device.path("update_version_ini").read_text() == "2.0"
    assert "Keeping" in device.log


@pytest.mark.device(services=SERVICES)
def test_the_first_boot_names_the_device_and_gives_up_a_format_that_fails(device):
    tools = record_tools(device, format_com={"exit_code": 1})
    device.write("version_ini", "1.0")
    # A name file with an empty line asks for no name.
    device.write("hostname_ini", "\r\n")
    device.write("e_data_firstprep_ini")
    with flow_held_at(device, tools["screenprobe_exe"]):
        name = device.registry.get(HOST_NAME, "ComputerName")

    fails = [("format", ["f:", "/FS:NTFS", "/V:USER", "/C", "/q", "/y"])] * 10
    assert programs(device) == ([("vemo_tc_cert_generator", [CONF])] + fails +
                                [("screenprobe", []), ("stampsave", []), ("sectorkit", ["-write0816", "1.0.0"]),
                                 RESET_END[0], ("machinefacts", [])])
    assert device.path("noformat_ini").exists() and not device.path("e_data_firstprep_ini").exists()
    assert re.fullmatch("VEMO-[B-Y1-8]{10}", name) and device.path("InitialHostname_ini").read_text() == name
    assert device.path(r"D:\data\backup\version.ini").read_text() == "1.0"


@pytest.mark.device(services=SERVICES)
@pytest.mark.parametrize("marker, holder", [("e_data_firstprep_ini", "screenprobe_exe"), ("newfw_ini", "devctl_exe")])
def test_a_stop_after_the_flow_has_deleted_its_marker_comes_after_the_restart(device, marker, holder):
    tools = record_tools(device, devctl_exe={"exit_code": 1})
    device.write("machinefacts_ini", QUELLAN)
    device.write("version_ini", "1.0")
    device.write("update_version_ini", "2.0")
    device.write(marker)
    tools[holder].script(exit_code=1, hold=True)
    device.write("logon_disp_message_ini")
    device.write("systeminfo_ini")
    tools[holder].wait_for_calls(1)
    assert not device.path(marker).exists()
    assert device.service("bootprepd").control(1)
    tools[holder].release()

    # The flow takes every step that was left, and then the restart.
    device.wait_until_down(timeout=180)
    inf = r"C:\VEMO\drivers\Quellan\igdlh.inf"
    calls = programs(device)
    assert ("devctl", ["1", inf, r"PCI\VEN_8086&DEV_27AE"]) in calls and ("machinefacts", []) in calls


@pytest.mark.device(services=SERVICES)
def test_a_stop_while_the_snapshot_waits_for_the_logon_screen_comes_after_the_restart(device):
    record_tools(device)
    device.write("fwup_lst", "firmware tool")
    device.write("menu_lst", "normal")
    device.write("snapshot_ini")
    device.write("systeminfo_ini")
    # By then the boot loader leads into the firmware tool: a stop must not leave the device so.
    wait_until(lambda: device.path("menu_lst").read_text() == "firmware tool", "the boot loader switched")
    assert device.service("bootprepd").control(1)
    device.write("logon_disp_message_ini")

    device.wait_until_down(timeout=180)
    assert ("eraser", []) in programs(device) and not device.path("snapshot_ini").exists()


@pytest.mark.device(services=SERVICES)
def test_a_reset_password_stays_out_of_the_log_when_the_account_command_cannot_start(device):
    record_tools(device)
    # A folder in the place of the program makes every start fail, in each width's system folder.
    for folder in ("system32", "syswow64"):
        if device.path(rf"C:\windows\{folder}").exists():
            program = device.path(rf"C:\windows\{folder}\net.exe")
            program.unlink(missing_ok=True)
            program.mkdir()
    device.registry.set(PASSWORDS, "AdministratorResetPassword", scrambled(device, "Adm1n-secret"), view=32)
    device.write("resetfirmware_ini")
    run_flow(device)
    assert re.search(r"Could not start \S*net\.exe user administrator \(code", device.log)
    assert "Adm1n-secret" not in device.log


@pytest.mark.device(services=SERVICES, windows="older")
def test_an_older_system_finds_the_shared_markers_at_their_fixed_places(device):
    record_tools(device)
    service = device.service("bootprepd")
    service.stop()
    # Such a system has no path table for them.
    for key in ("systeminfo_ini", "resetfirmware_ini"):
        device.registry.delete(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS", key, view=32)
    marker = device.write(r"D:\data\resetfirmware.ini")
    service.start()
    device.write("logon_disp_message_ini")
    device.write(r"Z:\systeminfo.ini")
    device.wait_until_down(timeout=180)
    assert programs(device, leave_out=("netsh", "fbwflib"))[:2] == RESET_CALLS[:2] and not marker.exists()
