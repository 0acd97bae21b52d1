"""wifiprofd with the WLAN API's double and the device's one real adapter, whose settings it hands to netsh."""
import pytest

from harness.network import ADDRESS
from harness.waiting import wait_until
from harness.wireless import WlanApi, adapter_guid, name_adapter

pytestmark = pytest.mark.device(services=["cfgstored", "wifiprofd"])

PROFILE = '<?xml version="1.0"?>\r\n<WLANProfile><name>office</name></WLANProfile>\r\n'
DEVICE = "network.interfaces.wirelesslan.device0."


def prepare(device, profile=PROFILE.encode("utf-16")):
    guid = adapter_guid(device)
    # Wine calls the adapter ETH0, which is the name that its DNS servers are listed under.
    name_adapter(device, guid, Name="ETH0")
    wlan = WlanApi(device, adapters=[guid], profiles=["old", "guest"])
    if profile is not None:
        device.write("wlanprofile_xml", profile)
    return guid, wlan


def control(device, request):
    return device.call_pipe("Cwifiprofd", request)


def calls_of(device, program):
    return [call.arguments for call in device.calls if call.program == program]


def test_configures_a_new_adapter_once_and_runs_nothing_while_nothing_differs(device):
    guid, wlan = prepare(device)
    # Only outside the agent product does the regulatory domain go to its tool.
    device.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT", "Product", "thin client")
    first = device.store.add("network.dns.nameserver%")
    second = device.store.add("network.dns.nameserver%")
    device.store.set({DEVICE + "usedhcp": False, DEVICE + "ipaddr": "192.0.2.77", DEVICE + "netmask": "255.255.255.0",
                      "network.routing.default.enabled": True, "network.routing.default.gateway": "192.0.2.1",
                      first: "192.0.2.53", second: "127.0.0.1"})
    assert control(device, b"255\t") == b"0"
    assert control(device, b"255\t") == b"0", "one worker at a time"
    marker = device.path("wifiprofd_running_ini")
    wait_until(marker.exists, "the running marker")
    assert wlan.calls("delete") == [["guest"], ["old"]]
    assert wlan.calls("set") == [[guid, PROFILE]]
    assert calls_of(device, "netsh") == [
        ["interface", "ip", "set", "address", "ETH0", "source=static", "addr=192.0.2.77", "mask=255.255.255.0",
         "gateway=192.0.2.1", "gwmetric=1"],
        ["interface", "ip", "set", "dns", "ETH0", "source=static", "192.0.2.53"]]
    wait_until(lambda: calls_of(device, "wifi_zone"), "the regulatory domain")
    assert calls_of(device, "wifi_zone") == [["DE"]]

    # Two more cycles change nothing: the adapter has its profile, and the domain is the same.
    cycles = len(wlan.calls("list"))
    wait_until(lambda: len(wlan.calls("list")) >= cycles + 2, "two more cycles")
    assert len(wlan.calls("set")) == 1 and len(calls_of(device, "netsh")) == 2 and len(calls_of(device, "wifi_zone")) == 1

    # A new worker applies the profile again, and nothing else when the adapter already holds the settings.
    assert control(device, b"257\t20000\t") == b"0"
    device.store.set({DEVICE + "ipaddr": ADDRESS, first: "127.0.0.1"})
    marker.unlink()
    assert control(device, b"255\t") == b"0"
    wait_until(marker.exists, "the running marker")
    assert len(wlan.calls("set")) == 2 and len(calls_of(device, "netsh")) == 2

    assert control(device, b"256\t") == b"0"
    assert control(device, b"258\t") == b"0"
    assert wlan.calls("delete")[-2:] == [["guest"], ["old"]]


@pytest.mark.device(windows="embedded7")
def test_refused_profiles_and_settings_are_logged_and_tried_again(device):
    guid, wlan = prepare(device, profile=None)
    device.store.set({DEVICE + "usedhcp": False, DEVICE + "ipaddr": "192.0.2.77 & calc", DEVICE + "netmask": "255.255.255.0"})
    assert control(device, b"255\t") == b"0"
    device.wait_for_log("Could not read profile")
    # One that any user could have written reaches nobody's WLAN.
    profile = device.write("wlanprofile_xml", PROFILE.encode())
    profile.chmod(0o666)
    device.wait_for_log("wlanprofile.xml is not a plain file of the administrators; it is not applied")
    assert wlan.calls("set") == []

    profile.chmod(0o644)
    device.write("wlanprofile_xml", b"<not a profile/>")
    device.wait_for_log(f"Error: Can not set wlan profile E:1206 Guid: <{guid}>.")
    device.write("wlanprofile_xml", PROFILE.encode())
    wait_until(lambda: [guid, PROFILE] in wlan.calls("set"), "the profile in ANSI")
    device.wait_for_log('The address "192.0.2.77 & calc" is no IPv4 address; it is not set')
    wait_until(device.path("wifiprofd_running_ini").exists, "the running marker")
    assert calls_of(device, "netsh") == []

    assert control(device, b"257\t20000\t") == b"0"
    device.store.set({DEVICE + "usedhcp": True})
    assert control(device, b"255\t") == b"0"
    wait_until(lambda: calls_of(device, "ipconfig"), "the address from DHCP")
    assert calls_of(device, "netsh") == [["interface", "ip", "set", "address", "ETH0", "source=dhcp"],
                                         ["interface", "ip", "set", "dns", "ETH0", "source=dhcp"]]
    assert calls_of(device, "ipconfig") == [["/renew"]]

    # A switched-off adapter gets no address, but its name servers, which Windows 7 sets as IPv4 ones.
    assert control(device, b"257\t20000\t") == b"0"
    server = device.store.add("network.dns.nameserver%")
    device.store.set({DEVICE + "active": "FALSE", server: "192.0.2.53"})
    device.path("wifiprofd_running_ini").unlink()
    assert control(device, b"255\t") == b"0"
    wait_until(device.path("wifiprofd_running_ini").exists, "the running marker")
    assert calls_of(device, "netsh")[2:] == [["interface", "ipv4", "set", "dns", "ETH0", "source=static", "192.0.2.53"]]
    assert calls_of(device, "wifi_zone") == [], "the agent product leaves the domain alone"


def test_bad_requests_get_no_answer_and_the_service_stops_with_its_worker(device):
    prepare(device)
    for request in (b"", b"abc\t", b"257\t", b"257\tsoon\t", b"999\t", b"2" * 4000):
        assert control(device, request) is None, request
    device.wait_for_log("Refused a control request: error 234")
    assert control(device, b"255\t") == b"0"
    wait_until(device.path("wifiprofd_running_ini").exists, "the running marker")

    service = device.service("wifiprofd")
    assert service.control(1)
    # How fast it stops is measured in ./dev bench.
    service.wait_for("stopped")


def send_without_waiting(device, request):
    """Writes one request to the control pipe and leaves the client connected; returns its handle."""
    kernel32, read_write, open_existing = device.probe.kernel32, 0xC0000000, 3

    def connect():
        handle = kernel32.CreateFileW(r"\\.\pipe\Cwifiprofd", read_write, 0, None, open_existing, 0, None)
        return None if handle == -1 else [handle.pointer]

    [handle] = wait_until(connect, "the control pipe")
    assert kernel32.WriteFile(handle, request, len(request), bytearray(4), None)
    return handle


@pytest.mark.parametrize("released", [False, True], ids=["held", "released_while_stopping"])
def test_a_stop_is_not_held_by_a_request_and_starts_nothing_after_it(device, released):
    guid, wlan = prepare(device)
    device.store.set({DEVICE + "usedhcp": False, DEVICE + "ipaddr": "192.0.2.77", DEVICE + "netmask": "255.255.255.0"})
    netsh = device.double("netsh_exe", hold=True)
    assert control(device, b"255\t") == b"0"
    netsh.wait_for_calls(1)
    # The worker is held in its address change. It is asked to stop, and a new start waits for it on the pipe's thread.
    assert control(device, b"256\t") == b"0"
    client = send_without_waiting(device, b"255\t")

    service = device.service("wifiprofd")
    assert service.control(1)
    if released:
        device.wait_for_log("Stopping service wifiprofd")
        netsh.release()
    # The stop waits 10 s for the pipe's thread and 10 s for the worker, not for ever.
    service.wait_for("stopped", timeout=60)
    netsh.release()
    device.probe.kernel32.CloseHandle(client)
    # Neither the waiting start nor anything after the stop configured the adapter again.
    assert wlan.calls("set") == [[guid, PROFILE]]
    assert [call[3] for call in calls_of(device, "netsh")].count("address") == 1


@pytest.mark.device(services=["cfgstored"])
def test_a_pipe_name_that_another_process_holds_is_not_served(device):
    squatter = device.pipe_double("Cwifiprofd", b"squatter")
    device.service("wifiprofd").start()
    device.wait_for_log("Another process holds the control pipe's name")
    assert control(device, b"255\t") == b"squatter" and len(squatter.requests) == 1
    assert device.service("wifiprofd").state == "running"
