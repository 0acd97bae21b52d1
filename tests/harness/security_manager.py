"""The browser's security manager (tests/doubles/security_manager.cpp), registered under its class id. Wine's own
knows no zone mappings."""
from .layout import TEST_FOLDER

CLASS_ID = "{7B8A2D94-0AC9-11D1-896C-00C04FB6BFC4}"


class SecurityManager:
    """`mappings` is {zone: [pattern, ...]}. Its calls appear in `device.calls` as the program "zonemap"."""

    def __init__(self, device, mappings=None):
        self._device = device
        library = TEST_FOLDER + r"\doubles\security_manager.dll"
        for root in ("HKCU", "HKLM"):
            key = rf"{root}\Software\Classes\CLSID\{CLASS_ID}\InprocServer32"
            device.registry.set(key, "", library)
            device.registry.set(key, "ThreadingModel", "Apartment")
        self.mappings = mappings or {}

    @property
    def mappings(self):
        file = self._device.path(TEST_FOLDER + r"\zonemap.txt")
        found = {}
        for line in file.read_text().splitlines() if file.exists() else []:
            zone, pattern = line.split("\t", 1)
            found.setdefault(int(zone), []).append(pattern)
        return found

    @mappings.setter
    def mappings(self, mappings):
        lines = [f"{zone}\t{pattern}\n" for zone, patterns in mappings.items() for pattern in patterns]
        self._device.write(TEST_FOLDER + r"\zonemap.txt", "".join(lines))

    def refuse_listing(self, refuse=True):
        """Makes GetZoneMappings fail, as Wine's own does."""
        file = self._device.path(TEST_FOLDER + r"\scripts\zonemap.unlisted")
        file.parent.mkdir(exist_ok=True)
        file.write_bytes(b"") if refuse else file.unlink(missing_ok=True)

    @property
    def calls(self):
        return [call.arguments for call in self._device.calls if call.program == "zonemap"]
