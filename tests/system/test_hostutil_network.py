"""The helper library's adapter lookups, network checks and WLAN clean-up."""
import ctypes
import shutil
import uuid
from ctypes import c_int32, c_uint32, c_uint64

import pytest

from harness.layout import TEST_FOLDER
from harness.network import ADDRESS, MAC, NEIGHBOUR
from harness.probe import Probe, wide_text
from harness.wireless import NETWORK_CLASS, WIRELESS, WlanApi, adapter_guid, name_adapter

pytestmark = pytest.mark.device(services=[])

NOT_FOUND = 1168
PCI_ID, USB_ID = r"PCI\VEN_8086&DEV_1234\3&11", r"USB\VID_1234&PID_5678\5&22"
PCI_GUID, USB_GUID, WIRED_GUID = (f"{{{digit * 8}-0000-0000-0000-000000000000}}" for digit in "123")


def interface_record(device):
    """The library's record of an interface, with pointers of the library's width."""
    pointer = c_uint64 if device.probe.bits == 64 else c_uint32

    class Interface(ctypes.Structure):
        _fields_ = [("name", pointer), ("pnp_id", pointer), ("state", c_int32), ("media_subtype", c_int32),
                    ("guid", pointer), ("if_index", c_int32)]

    return Interface()


def text_at(device, address):
    return wide_text(device.probe.peek(address, 2 * device.probe.kernel32.lstrlenW(address))) if address else None


def test_adapter_lookups(device):
    library, guid, record = device.probe.libhostutil, adapter_guid(device), interface_record(device)
    name_adapter(device, PCI_GUID, Name="Disabled", PnpInstanceID=PCI_ID + "0")
    name_adapter(device, guid, Name="Office", PnpInstanceID=PCI_ID)

    def look_up(how, *arguments):
        result = device.probe.call("libhostutil", "winiface_get_by_" + how, *arguments, record)
        return result or (text_at(device, record.name), record.state, record.media_subtype, text_at(device, record.guid))

    bare = guid.strip("{}")
    assert look_up("number", 0) == ("Office", -1, 0, None)
    assert look_up("pnpid", r"pci\ven_8086") == ("Office", 0, 0, bare)
    assert look_up("guid", uuid.UUID(bare).bytes_le) == ("Office", 0, -1, bare.lower())
    assert look_up("type", 0, WIRELESS) == look_up("type_number", 0, WIRELESS, 0) == ("Office", 0, WIRELESS, bare)

    address, status = c_uint64(), c_int32()
    assert library.winiface_hwaddr_to_string(record, address) == 0 and text_at(device, address.value) == MAC.upper()
    assert library.winiface_ipaddr_to_string(record, address) == 0 and text_at(device, address.value) == ADDRESS
    assert library.winiface_get_admin_status(record, status) == 0 and status.value == 1

    assert look_up("type", 1, WIRELESS) == look_up("pnpid", None) == -1
    assert look_up("number", 1) == look_up("type_number", 0, WIRELESS, 1) == look_up("pnpid", "USB") == NOT_FOUND
    assert look_up("guid", uuid.UUID(PCI_GUID).bytes_le) == NOT_FOUND
    name_adapter(device, guid, MediaSubType=1)
    assert look_up("type", 0, WIRELESS) == NOT_FOUND

    found = bytearray(78)
    assert library.getDeviceID(PCI_ID, found, 39) == NOT_FOUND, "it is not bound"
    device.registry.set(rf"HKLM\SYSTEM\CurrentControlSet\Services\{guid}", "Bound", 1)
    assert library.getDeviceID(PCI_ID, found, 38) == 122
    assert library.getDeviceID(PCI_ID, found, 39) == 0 and wide_text(found) == guid


def test_network_checks(device):
    library, guid = device.probe.libhostutil, adapter_guid(device)
    for check, *arguments, in_force in [("isIPConfigured", guid.lower(), ADDRESS), ("isDNSConfigured", "ETH0", "127.0.0.1"),
                                        ("isGatewayConfigured", guid, NEIGHBOUR),
                                        ("isGatewayConfigured", guid.strip("{}"), NEIGHBOUR), ("isDefaultRouteSet", NEIGHBOUR)]:
        answers = [device.probe.call("libhostutil", check, *arguments, address) for address in (in_force, "192.0.2.99", None)]
        assert answers == [1, 0, 0], check
    assert library.isIPConfigured(PCI_GUID, ADDRESS) == library.isDhcpEnabled(PCI_GUID) == 0

    assert library.ping_ip(NEIGHBOUR, 20_000) == 0
    assert library.ping_ip("192.0.2.99", 100) > 0
    assert library.ping_ip("localhost", 100) == library.ping_ip(None, 100) == -1


def test_a_wlan_library_planted_beside_the_program_is_not_loaded(device):
    # Found first by a search for the bare name; the library is loaded from the system folder alone.
    shutil.copy(device.path(TEST_FOLDER + r"\doubles\wlanapi.dll"), device.path(TEST_FOLDER))
    device.registry.set(r"HKCU\Software\Wine\DllOverrides", "wlanapi", "native")
    device.write(TEST_FOLDER + r"\scripts\wlanapi.profiles", "planted")
    library, client = device.probe.libhostutil, c_uint64()
    library.wlan_open(client)
    library.wlan_remove_all_profiles(client.value, bytes(16))
    assert not [call for call in device.calls if call.program == "wlanapi"]


def test_profiles_are_deleted_from_the_last(device):
    wlan = WlanApi(device, profiles=["first", "locked", "third"])
    library, client = Probe(device).libhostutil, c_uint64()
    assert library.wlan_open(client) == 0
    assert library.wlan_remove_all_profiles(client.value, bytes(16)) == 5
    assert wlan.calls("delete") == [["third"], ["locked"], ["first"]]


@pytest.mark.parametrize("keep, usb, usb_id, removed, cleared", [
    (None, None, USB_ID, [], []),
    (0, None, USB_ID, [PCI_ID, USB_ID], [PCI_GUID, USB_GUID]),
    (1, 1, USB_ID, [USB_ID], [USB_GUID]),
    (0, 0, 7, [], [PCI_GUID, USB_GUID]),
], ids=["no switch", "all", "only on USB", "an unreadable id"])
def test_wireless_clean_up(device, keep, usb, usb_id, removed, cleared):
    library, devctl, marker = device.probe.libhostutil, device.double("devctl_exe"), device.write("e_newfw_sid_ini")
    scheduler = r"HKLM\SYSTEM\CurrentControlSet\Services\PSched\Parameters\Adapters"
    adapters = {PCI_GUID: (PCI_ID, WIRELESS), USB_GUID: (usb_id, WIRELESS), WIRED_GUID: (USB_ID + "1", 1)}
    for guid, (instance_id, subtype) in adapters.items():
        name_adapter(device, guid, PnpInstanceID=instance_id, MediaSubType=subtype)
        device.registry.set(rf"{scheduler}\{guid}\Flows", "Count", 1)
    for switch, value in ((library.set_wlan_noremove, keep), (library.set_wlan_filter_usb_devices, usb)):
        assert value is None or switch(value) == 0

    assert library.wlan_remove_devices() == 0

    assert [call.arguments for call in devctl.calls] == [["6", "@" + instance_id, "s"] for instance_id in removed]
    for parent in (NETWORK_CLASS, scheduler):
        assert [guid for guid in adapters if not device.registry.subkeys(rf"{parent}\{guid}")] == cleared
    assert marker.exists() == bool(cleared)
