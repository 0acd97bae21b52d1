"""drvprobe with Wine's list of loaded drivers."""
import pytest

RESULT = r"E:\data\driver_loaded.ini"


@pytest.mark.device(services=[])
def test_writes_one_verdict_per_run_and_nothing_without_exactly_one_argument(device):
    for arguments in ((), ("fbwf.sys", "regflt.sys")):
        result = device.run("drvprobe", *arguments)
        assert (result.returncode, result.stdout) == (0, "")
    assert not device.path(RESULT).exists()

    for _ in range(2):
        result = device.run("drvprobe", "vemo_absent.sys")
        assert result.returncode == 0
    assert result.stdout.endswith("Driver vemo_absent.sys not found! Driver is not loaded!")
    assert device.path(RESULT).read_bytes() == b"Driver vemo_absent.sys not found! Driver is not loaded!" * 2
    assert "drvprobe DEBUG Driver vemo_absent.sys not found! Driver is not loaded!" in device.log
