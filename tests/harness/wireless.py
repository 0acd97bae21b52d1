"""Network adapters as the registry names them, and the WLAN API (tests/doubles/wlanapi.cpp)."""
import shutil
import struct
from ctypes import c_uint32

from .layout import TEST_FOLDER
from .probe import wide_text

NETWORK_CLASS = r"HKLM\SYSTEM\CurrentControlSet\Control\Network\{4D36E972-E325-11CE-BFC1-08002BE10318}"
WIRELESS = 2


def adapter_guid(device):
    """The GUID, in braces, of the device's one real adapter."""
    table = bytearray(4096)
    assert device.probe.iphlpapi.GetInterfaceInfo(table, c_uint32(len(table))) == 0
    assert struct.unpack_from("I", table) == (1,)
    return wide_text(table[8:264]).removeprefix("\\DEVICE\\TCPIP_").upper()


def name_adapter(device, guid, **connection):
    """Gives an adapter the Connection key that Wine leaves out: Name, PnpInstanceID, MediaSubType."""
    for name, value in connection.items():
        device.registry.set(rf"{NETWORK_CLASS}\{guid}\Connection", name, value)


class WlanApi:
    """For the programs that start from now on. A profile whose name holds "locked" cannot be deleted."""

    def __init__(self, device, adapters=(), profiles=()):
        self._device = device
        # The product loads the library from the system folder alone.
        shutil.copy(device.path(TEST_FOLDER + r"\doubles\wlanapi.dll"), device.path(device.system_folder()))
        device.registry.set(r"HKCU\Software\Wine\DllOverrides", "wlanapi", "native")
        device.write(TEST_FOLDER + r"\scripts\wlanapi.adapters", "\n".join(adapters))
        device.write(TEST_FOLDER + r"\scripts\wlanapi.profiles", "\n".join(profiles))

    def calls(self, kind):
        """The arguments of each "list", "set" or "delete" so far."""
        return [call.arguments[1:] for call in self._device.calls if (call.program, *call.arguments[:1]) == ("wlanapi", kind)]
