"""The File-Based Write Filter of a device: its drivers, its library (tests/doubles/fbwflib.cpp) and its command."""
import shutil

from .layout import TEST_FOLDER


class WriteFilter:
    """Protects C: when `on`. A switch through the library takes effect at `device.restart()`.

    Switches appear in `device.calls` as the program "fbwflib"; `command` is the recorder in fbwfmgr's place.
    """

    def __init__(self, device, on=True):
        self._device = device
        for driver in ("fbwf_sys", "regflt_sys"):
            device.write(driver)
        shutil.copy(device.path(TEST_FOLDER + r"\doubles\fbwflib.dll"), device.path(device.system_folder()))
        self.command = device.double("fbwfmgr")
        self._next = device.write(TEST_FOLDER + r"\scripts\fbwflib.next", "1" if on else "0")

    @property
    def on_at_next_boot(self):
        return self._next.read_text() == "1"

    @property
    def switches(self):
        """"enable" or "disable" for each order that the library got."""
        return [call.arguments[0] for call in self._device.calls if call.program == "fbwflib"]

    def fail_with(self, error, switch=None):
        """Every function of the library gives this Windows error from now on, or with `switch` ("enable" or
        "disable") only that switch; 0 ends that."""
        name = f"fbwflib.{switch}.error" if switch else "fbwflib.error"
        self._device.write(TEST_FOLDER + rf"\scripts\{name}", str(error))

    def hold(self, held=True):
        """While held, a switch waits once it is seen in `switches`."""
        path = self._device.path(TEST_FOLDER + r"\scripts\fbwflib.hold")
        if held:
            path.write_text("")
        else:
            path.unlink(missing_ok=True)
