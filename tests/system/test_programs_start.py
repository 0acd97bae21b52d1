"""Each program of the product starts on each width of Windows: its libraries load and it does not crash."""
import pytest

from harness import wait_until
from harness.layout import PRODUCT

# Those that must not run bare: without arguments they would change the device or wait for what it lacks.
ARGUMENTS = {"mixerctl": ["help"], "shortcuts": ["-help"], "pkg-fetch": ["-v"], "webprep": ["-shortcut"],
             "fleet_worker": ["-h"], "fleet_cli": ["help"], "RegSeed": [], "LogonLaunch": None,
             "defcompile": [r"C:\VEMO\etc\setup.def", r"C:\setup.compiled"]}
# Those that watch, windowless, for what never happens here, such as a viewer of the screen.
WATCHERS = {"ShadowNotice"}
# Started by the service manager, which the services' own tests do.
SERVICES = {"cfgstored", "fleet_agent", "pkg-service", "wifiprofd", "bootprepd"}
# What Linux sees of Windows' exit codes for a library that is missing, an image of the wrong width and a missing
# entry point (0xC0000135, 0xC000007B, 0xC0000139).
NOT_LOADED = {0x35, 0x7B, 0x39}


@pytest.mark.widths
def test_every_program_loads_and_does_not_crash(make_device):
    device = make_device(services=[])
    programs = sorted(path.stem for path in device.path(rf"{PRODUCT}\bin").glob("*.exe"))
    started = {name: device.start(name, *ARGUMENTS.get(name, []))
               for name in programs if name not in SERVICES and ARGUMENTS.get(name, []) is not None}
    assert len(started) > 20

    def all_shown_or_ended():
        running = [name for name, program in started.items() if program.returncode is None]
        shown = {window.process_id for window in device.desktop.windows(visible=None)}
        return all(name in WATCHERS or {process.id for process in device.processes(name)} & shown
                   for name in running)

    wait_until(all_shown_or_ended, "each program to end or to show itself", timeout=180)
    ended = {name: program.returncode for name, program in started.items() if program.returncode is not None}
    assert not {name: code for name, code in ended.items() if code in NOT_LOADED}
    assert not device.crashes
