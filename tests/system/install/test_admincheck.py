"""admincheck: its exit code says whether the user is an administrator, elevated or not."""
import pytest

from harness import PATHS

pytestmark = pytest.mark.device(services=[])


@pytest.mark.parametrize("as_user, output", [
    (False, ""),
    (True, "The user is in admin group, and the process is not elevated.\n"),
], ids=["elevated", "filtered"])
def test_an_administrator_is_one_also_behind_a_filtered_token(device, as_user, output):
    program = device.run("as_user", PATHS["admincheck_exe"]) if as_user else device.run("admincheck")
    assert program.returncode == 1
    assert program.output_bytes.decode("utf-16-le").replace("\r\n", "\n") == output
