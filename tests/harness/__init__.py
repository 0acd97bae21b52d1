"""The test device and what drives it. See tests/README.md."""
from .device import Device
from .layout import PATHS, ROOT
from .waiting import wait_until

__all__ = ["Device", "PATHS", "ROOT", "wait_until"]
