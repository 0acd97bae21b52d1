"""The pytest plug-in: devices for tests, their logs for failures."""
import pytest

from . import network
from .device import Device
from .layout import WINDOWS_BITS

_devices = []


def pytest_configure():
    network.own_mounts()


def pytest_generate_tests(metafunc):
    """A test marked `widths` runs on each width of Windows that the build runs on, as its `windows_bits`."""
    if metafunc.definition.get_closest_marker("widths") and "windows_bits" in metafunc.fixturenames:
        metafunc.parametrize("windows_bits", WINDOWS_BITS, indirect=True, ids=[f"win{bits}" for bits in WINDOWS_BITS])


@pytest.fixture
def windows_bits(request):
    """The width of the test's Windows: 64, which runs 32-bit programs too, unless the test is marked `widths`."""
    return getattr(request, "param", 64)


def pytest_collection_modifyitems(config, items):
    """A case marked `win64` (a 64-bit library, or a host of 64 bits) is one that a 32-bit Windows cannot have: it is
    left out there rather than skipped, so that the count says what ran. Long tests come first: with several workers,
    they then run beside the short ones instead of after them."""
    def of_32_bit_windows_only_64(item):
        planned = getattr(item, "callspec", None)
        return planned is not None and planned.params.get("windows_bits") == 32 and item.get_closest_marker("win64")

    left_out = [item for item in items if of_32_bit_windows_only_64(item)]
    if left_out:
        config.hook.pytest_deselected(items=left_out)
        items[:] = [item for item in items if not of_32_bit_windows_only_64(item)]
    items.sort(key=lambda item: item.get_closest_marker("early") is None)


@pytest.fixture
def make_device(windows_bits):
    """Makes devices that are removed after the test, of the test's width of Windows unless told otherwise."""
    def make(**options):
        _devices.append(Device(**{"bits": windows_bits} | options))
        return _devices[-1]

    yield make
    while _devices:
        _devices.pop().remove()


@pytest.fixture
def device(request, make_device):
    """A booted device. `@pytest.mark.device(services=[...], windows="embedded7", boot=False)` changes it."""
    options = {}
    for marker in reversed(list(request.node.iter_markers("device"))):
        options |= marker.kwargs
    return make_device(**options)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(call):
    report = (yield).get_result()
    if call.when == "teardown":
        return
    crashes = [program for device in _devices for program in device.crashes]
    if crashes and report.passed:
        report.outcome, report.longrepr = "failed", f"crashed: {', '.join(crashes)}"
    if report.failed:
        for device in _devices:
            for title, text in (("log", device.log), ("console", device.console), ("crashes", "\n".join(crashes))):
                report.sections.append((f"the device's {title}", "\n".join(text.splitlines()[-60:])))
