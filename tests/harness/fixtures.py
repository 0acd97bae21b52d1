"""The pytest plug-in: devices for tests, their logs for failures."""
import pytest

from . import network
from .device import Device

_devices = []


def pytest_configure():
    network.own_mounts()


def pytest_collection_modifyitems(items):
    """Long tests first: with several workers, they then run beside the short ones instead of after them."""
    items.sort(key=lambda item: item.get_closest_marker("early") is None)


@pytest.fixture
def make_device():
    """Makes devices that are removed after the test."""
    def make(**options):
        _devices.append(Device(**options))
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
