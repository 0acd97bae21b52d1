"""wifiprofd waits on its pipe, and its worker on a pause of 6 s: neither may cost processor time."""
import time

import pytest

from harness.wireless import WlanApi
from measure import processor_seconds

MEASURED_SECONDS = 30


@pytest.mark.device(services=["cfgstored", "wifiprofd"])
def bench_wifiprofd_idle(device, figure):
    WlanApi(device)

    def share_of_a_core():
        before, start = processor_seconds(device, "wifiprofd"), time.monotonic()
        time.sleep(MEASURED_SECONDS)
        return (processor_seconds(device, "wifiprofd") - before) / (time.monotonic() - start) * 100

    figure("wifiprofd: processor share with its worker stopped", share_of_a_core(), at_most=0.2, unit="%")
    assert device.call_pipe("Cwifiprofd", b"255\t") == b"0"
    figure("wifiprofd: processor share of a worker without adapters", share_of_a_core(), at_most=0.5, unit="%")

    service, start = device.service("wifiprofd"), time.monotonic()
    assert service.control(1)
    service.wait_for("stopped")
    figure("wifiprofd: stop with its worker running", time.monotonic() - start, at_most=3, unit="s")
