"""panellaunch: who may start the setup application, and what its exit code sets off, with the real store and agent
client."""
import contextlib
import sys
from pathlib import Path

import pytest

from harness import PATHS

sys.path.insert(0, str(Path(__file__).parents[1] / "agent"))
from local_agent import CONFIG, LocalAgent  # noqa: E402

pytestmark = pytest.mark.device()

ACCESS = "userinterface.setup.useraccess.enabled"
REFUSED = "This user is not yet allowed to start VEMO Setup!"


def launch(device, *arguments, as_user=False):
    program = device.run("as_user", PATHS["panellaunch_exe"], *arguments) if as_user else \
        device.run("panellaunch", *arguments)
    code = program.returncode
    return (code - 256 if code > 127 else code), program


@contextlib.contextmanager
def agent_answering(device, response):
    device.write("rmagent_ini", CONFIG.format(port="30006"))
    device.store.set({"system.remotemanager.server0.ip": "192.0.2.21", "system.remotemanager.server0.port": "30001"})
    agent = LocalAgent(lambda _: response, 30006)
    try:
        yield agent
    finally:
        agent.close()


def test_the_application_gets_its_command_line(device):
    java = device.double("javaw_exe", exit_code=0)
    for arguments in ([], ["-C"]):
        assert launch(device, *arguments)[0] == 0
    expected = ["-splash:" + PATHS["setupsplash_png"],
                "-Dswing.defaultlaf=com.sun.java.swing.plaf.windows.WindowsLookAndFeel", "-jar",
                "-Dvemo_install_dir=" + PATHS["dir_c_vemo"], PATHS["cfgpanel_jar"]]
    assert [call.arguments for call in java.calls] == [expected, expected]
    assert java.calls[0].command_line.startswith(f'"{PATHS["javaw_exe"]}" -splash:"')

    code, program = launch(device, "-x")
    assert "Usage: /n- To start without console type: panellaunch.exe\n" in program.stdout
    assert len(java.calls) == 2 and code != 0


@pytest.mark.parametrize("access, as_user, store_runs, admitted", [
    (None, False, True, True),
    ("TRUE", True, True, True),
    ("false", True, True, False),
    ("true", True, False, False),
    (None, False, False, True),
])
def test_who_may_start_it(device, access, as_user, store_runs, admitted):
    java = device.double("javaw_exe", exit_code=1)
    if access:
        device.store.set({ACCESS: access})
    if not store_runs:
        device.service("cfgstored").stop()

    code, _ = launch(device, as_user=as_user)
    assert (code, len(java.calls)) == ((1, 1) if admitted else (0, 0))
    assert (REFUSED in device.log) != admitted
    assert ("Could not open connection to cfgstored!" in device.log) != store_runs


@pytest.mark.parametrize("application, agent, tool, code, complaints", [
    ([0], "OK", 0, 0, []),
    ([1], "OK", 0, 1, []),
    ([2], "OK", 5, 5, ["Cannot execute cfgapply"]),
    ([2], "ERROR: Authorization failed", 0, 0, ["Cannot send settings to rm"]),
])
def test_what_follows_the_application(device, application, agent, tool, code, complaints):
    device.double("javaw_exe", exit_code=application)
    cfgapply = device.double("cfgapply_exe", exit_code=tool)
    with agent_answering(device, agent) as local_agent:
        assert launch(device)[0] == code
    changed = application == [2]
    assert local_agent.actions() == (["write_settings_to_db"] if changed else [])
    assert [call.arguments for call in cfgapply.calls] == ([[]] if changed else [])
    assert device.path("RMSETTINGS_TO_WRITE").exists() == ("Cannot send settings to rm" in complaints)
    for text in ("Cannot send settings to rm", "Cannot execute cfgapply"):
        assert (text in device.log) == (text in complaints)


def test_a_program_that_cannot_start_is_logged(device):
    device.path("javaw_exe").unlink(missing_ok=True)
    code, program = launch(device)
    assert code == -1 and "launching result:-1" in program.stderr
    assert "CreateProcess failed (2)." in device.log


@pytest.mark.device(windows="older")
def test_older_systems_use_the_built_in_paths(device):
    java = r"C:\Program Files\Java\jre1.8.0_40\bin"
    windowless, console = device.double(rf"{java}\javaw.exe", exit_code=2), device.double(rf"{java}\java.exe")
    cfgapply = device.double(r"C:\VEMO\bin\cfgapply.exe", exit_code=3)
    with agent_answering(device, "OK") as local_agent:
        assert launch(device)[0] == 3
    assert launch(device, "-c")[0] == 0
    assert windowless.calls[0].command_line == \
        rf'"{java}\javaw.exe" -splash:C:\VEMO\share\pixmaps\setupsplash.png ' \
        r"-Dswing.defaultlaf=com.sun.java.swing.plaf.windows.WindowsClassicLookAndFeel -jar C:\VEMO\SetupPanel\cfgpanel.jar"
    assert len(console.calls) == 1 and local_agent.actions() == ["write_settings_to_db"] and len(cfgapply.calls) == 1
