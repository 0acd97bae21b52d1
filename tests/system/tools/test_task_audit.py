"""TaskAudit, with a double for tasklist."""
import pytest

RUNNING = '"explorer.exe","1200","Console","1","9,000 K"\r\n"cfgstored.exe","640","Services","0","2,000 K"\r\n'


@pytest.mark.device(services=[])
def test_lists_the_required_processes_that_do_not_run(device):
    tasklist = device.double("tasklist", output=RUNNING)

    def audit():
        exit_code, missed = device.run("TaskAudit").returncode, device.path("missedtasks_txt")
        return exit_code, missed.read_bytes() if missed.exists() else None

    for required, outcome in ((b"Explorer.exe\r\ncfgstored.exe\nb\xfcro.exe", (1, b"Explorer.exe\r\nb\xfcro.exe\r\n")),
                              (b"explorer.exe\r\n\r\nplorer\r\n", (0, None))):
        device.write("requiredtasks_txt", required)
        assert audit() == outcome
    assert tasklist.calls[0].arguments == ["/NH", "/FO", "CSV", "/FI", "STATUS ne not responding"]

    tasklist.script(exit_code=1)
    assert audit() == (1, b"explorer.exe\r\nplorer\r\n")
    device.path("requiredtasks_txt").unlink()
    assert audit() == (0, None)
