"""The boot service waits for markers and clients without using the processor, and stops at once."""
import time

import pytest
from measure import processor_seconds, timed

from harness.waiting import wait_until

MEASURED_SECONDS = 20


def idle_share(device):
    """The processor time that the service used, as a share of the time that passed."""
    used, start = processor_seconds(device, "bootprepd"), time.monotonic()
    time.sleep(MEASURED_SECONDS)
    return (processor_seconds(device, "bootprepd") - used) / (time.monotonic() - start)


@pytest.mark.device(services=["cfgstored", "bootprepd"])
def bench_the_boot_service_idles_and_stops(device, figure):
    service = device.service("bootprepd")
    service.wait_for("running")
    figure("bootprepd: processor share while it waits for the system information", idle_share(device) * 100,
           at_most=0.5, unit="%")
    figure("bootprepd: stop while it waits for the system information", timed(service.stop), at_most=3, unit="s")

    service.start()
    device.write("systeminfo_ini")
    wait_until(lambda: device.path("bootprepd_running_ini").exists(), "the running marker")
    figure("bootprepd: processor share while it serves its pipe", idle_share(device) * 100, at_most=0.5, unit="%")
    figure("bootprepd: stop while it serves its pipe", timed(service.stop), at_most=3, unit="s")
