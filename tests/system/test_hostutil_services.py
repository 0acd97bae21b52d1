"""The helper library's service frame and service helpers under Wine's own service manager."""
import shutil
import struct
from ctypes import c_uint32

import pytest

from harness.probe import wide_text
from harness.waiting import wait_until

pytestmark = pytest.mark.device(services=[])

NAME = "VemoServiceDouble"
EVENT_SOURCE = rf"HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\{NAME}"
SERVICE_KEY = rf"HKLM\SYSTEM\CurrentControlSet\Services\{NAME}"
STOPPED, RUNNING, START, STOP = 1, 4, 1024, 1


def install(device):
    # The service manager starts it without the test folder's search path, so it lies beside the library.
    shutil.copy(device.path(r"C:\test\service_double.exe"), device.path(r"C:\VEMO\bin\service_double.exe"))
    assert device.run(r"C:\VEMO\bin\service_double.exe", "install").returncode == 0


def test_a_service_goes_through_its_life(device):
    library = device.probe.libhostutil
    install(device)
    assert device.registry.values(EVENT_SOURCE)["TypesSupported"] == 7
    assert (device.service(NAME).state, library.getServiceState(NAME)) == ("stopped", STOPPED)
    assert device.run(r"C:\VEMO\bin\service_double.exe", "install").returncode == 1, "it exists"
    assert library.service_ctrl(NAME, STOP) == -12, "a stopped service takes no control"

    assert library.service_ctrl(NAME, START) == 0
    assert library.service_wait_time_for_state(NAME, RUNNING, 30) == 0
    device.wait_for_log("serving")
    assert library.service_ctrl(NAME, 200) == 0
    device.wait_for_log("woken by control 200")
    assert library.getServiceState(NAME) == RUNNING

    assert library.icservice_uninstall(NAME) == 1, "it runs"
    assert device.service(NAME).state == "running" and not device.registry.exists(EVENT_SOURCE)

    assert library.service_ctrl(NAME, STOP) == 0
    assert library.service_wait_time_for_state(NAME, STOPPED, 30) == 0
    assert "woken by control 1" in device.log
    assert device.run(r"C:\VEMO\bin\service_double.exe", "uninstall").returncode == 0
    wait_until(lambda: device.service(NAME).state is None, "the service to be gone")
    assert library.getServiceState(NAME) == -1


def test_start_types_and_waits(device):
    library = device.probe.libhostutil
    install(device)
    assert library.getServiceStartType(NAME) == 3
    assert (library.checkActive(NAME), library.checkActive(NAME.lower()), library.checkActive(None)) == (1, 0, 0)
    assert library.setServiceStartType(NAME, 2) == 0 and library.getServiceStartType(NAME) == 2
    assert "DelayedAutostart" not in device.registry.values(SERVICE_KEY), "automatic start writes none"
    assert library.setServiceStartType(NAME, 255) == 0 and library.getServiceStartType(NAME) == 255
    assert device.registry.get(SERVICE_KEY, "DelayedAutostart") == 1
    assert library.setServiceStartType(NAME, 2) == 0 and device.registry.get(SERVICE_KEY, "DelayedAutostart") == 0
    assert library.setServiceStartType(NAME, 4) == 0 and library.getServiceStartType(NAME) == 4

    assert library.service_wait_time(NAME, STOPPED, 2) == 0, "polls that run out count as a change"
    assert library.service_wait_time_for_state(NAME, RUNNING, 2) == -1
    assert library.service_wait_time(NAME, RUNNING, 1) == library.service_wait(NAME, RUNNING) == 0
    assert library.getServiceState("NoSuchService") == library.getServiceStartType("NoSuchService") == -1
    assert library.service_ctrl("NoSuchService", START) == -11
    assert library.icservice_sleep(10) == library.icservice_sleep_handle(10, 0) == -1, "not a service"
    assert "OpenService NoSuchService failed" in device.log


def own_name(device):
    name, size = bytearray(512), c_uint32(256)
    assert device.probe.advapi32.GetUserNameW(name, size)
    return wide_text(name)


def pointer_size(device):
    """The width of the probe's pointers: the buffer of a counted text follows two 16-bit lengths, aligned."""
    counted = bytearray(b"\xff" * 16)
    device.probe.ntdll.RtlInitUnicodeString(counted, "x")
    return 8 if counted[4:8] == b"\xff" * 4 else 4


def add_account(device, name):
    """An ordinary account, added in the probe's own process."""
    kernel32, user_privilege, script_flag = device.probe.kernel32, 1, 1
    texts = []
    for text in (name, "Pass-word-1"):
        memory = kernel32.LocalAlloc(0x40, 2 * len(text) + 2).pointer
        kernel32.lstrcpyW(memory, text)
        texts.append(memory)
    # Name, password, age, privilege, home folder, comment, flags and script path.
    layout = "<QQIIQQI4xQ" if pointer_size(device) == 8 else "<IIIIIIII"
    record = struct.pack(layout, *texts, 0, user_privilege, 0, 0, script_flag, 0)
    assert device.probe.netapi32.NetUserAdd(None, 1, record, None) == 0


def test_administrators(device):
    library = device.probe.libhostutil
    assert library.is_user_admin() == 1, "the device runs its programs as an administrator"
    assert library.is_luser_admin(own_name(device)) == 1 and library.is_luser_admin(None) == 0
    # An ordinary account has no administrators' group. Wine keeps the accounts that a process adds for that process
    # alone, and names Administrators for any name that is not one of them.
    add_account(device, "clerk")
    assert library.is_luser_admin("clerk") == 0


def test_the_products_services_are_installed_in_one_frame(device):
    # Wine keeps no recovery actions (it takes them and forgets them), so only the description that the frame sets
    # beside them is seen here. The key is the same in both registry views.
    for name in ("cfgstored", "rmagent_service", "bootprepd", "wifiprofd", "pkg-service"):
        key = rf"HKLM\SYSTEM\CurrentControlSet\Services\{name}"
        assert device.registry.get(key, "Description") == "VEMO Service", name
