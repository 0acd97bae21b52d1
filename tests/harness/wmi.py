"""WMI without one of its classes (tests/doubles/wmi_locator.cpp), registered under the locator's class id in front
of Wine's own. Wine knows every class that the product asks for."""
import contextlib

from .layout import TEST_FOLDER

LOCATOR = "{4590F811-1D3A-11D0-891F-00AA004B2E24}"


@contextlib.contextmanager
def without_class(device, name):
    """Within, every query that names the class fails as for a class that WMI does not know; the others, and all
    after it, reach Wine's WMI."""
    for root in ("HKCU", "HKLM"):
        key = rf"{root}\Software\Classes\CLSID\{LOCATOR}\InprocServer32"
        device.registry.set(key, "", TEST_FOLDER + r"\doubles\wmi_locator.dll")
        device.registry.set(key, "ThreadingModel", "Both")
    script = device.write(TEST_FOLDER + r"\scripts\wmi.absent", name)
    try:
        yield
    finally:
        script.unlink()
