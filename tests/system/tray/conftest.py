import pytest

from tray_console import TrayConsole


@pytest.fixture
def console(device):
    """The tray console of the device, not yet started, for an administrator."""
    return TrayConsole(device)
