"""Inside the emulated machine: installs the 32-bit delivery in a Wine of both widths and takes it through a short
form of a device's life. Each step adds one line to the run folder's result file, "step<TAB>ok|FAIL<TAB>detail", as
soon as it is done, so the host reads as far as the machine got."""
import os
import shutil
import socket
import subprocess
import sys
import time
import uuid
from pathlib import Path

import prefix
from path_table import read_path_table

RUN = Path(__file__).resolve().parent
RESULT = RUN / "result.txt"
PRODUCT = r"C:\VEMO"
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
# One emulated processor is some twenty times slower than the host: these are limits, not waits.
SLOW = float((RUN / "slow").read_text()) if (RUN / "slow").exists() else 1.0

PACKAGE = r"C:\package"
_SERVICES = {"cfgstored", "fleet_agent", "pkg-service", "wifiprofd", "bootprepd"}
_LOGON_UI = r"Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe"
_FILTER, _WRAPPER = "{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}", "{B71E3F08-2C94-4A5D-8E6B-1F0D72A93C45}"
# The filters are registered at their place in the product folder; the wrapper by its bare name, which a logon host
# of either width finds in its own system folder.
_PROVIDERS = [(rf"{PRODUCT}\bin\LogonFilter.dll", 32, _FILTER), (rf"{PRODUCT}\bin\LogonFilter64.dll", 64, _FILTER),
              ("LogonWrap.dll", 32, _WRAPPER), ("LogonWrap.dll", 64, _WRAPPER)]
# The arguments of those remaining programs that must not run bare: without them they would change the machine,
# or wait for what this machine lacks.
_ARGUMENTS = {"mixerctl": ["help"], "shortcuts": ["-help"], "pkg-fetch": ["-v"], "webprep": ["-shortcut"],
              "fleet_worker": ["-h"], "fleet_cli": ["help"],
              "defcompile": [r"C:\VEMO\etc\setup.def", r"C:\test\setup.compiled"]}
# Those that watch until something happens that this machine never does, such as a viewer of the screen.
_WATCHERS = {"ShadowNotice"}
# What the life has run already, or what only a service manager or another program starts.
_RUN_BEFORE = {"RegSeed", "LogonLaunch", *_SERVICES}


class Device:
    def __init__(self, folder):
        self.prefix = folder / "prefix"
        self.environment = {
            "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": str(folder), "TMPDIR": str(folder),
            "USER": "operator", "DISPLAY": ":1", "WINEPREFIX": str(self.prefix), "WINEARCH": "win64",
            "WINEDEBUG": "-all", "WINELOADER": WINE, "WINESERVER": WINESERVER,
            "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe="}
        self.paths = read_path_table(RUN / "paths.txt", PRODUCT)

    def path(self, key_or_path):
        return prefix.host_path(self.prefix, self.paths.get(key_or_path, key_or_path))

    def spawn(self, program, *arguments, **options):
        if "\\" not in program:
            program = rf"{PRODUCT}\bin\{program}.exe"
        # In a folder of drive C:, which Wine takes for the program's working folder.
        return subprocess.Popen([WINE, program, *arguments], env=self.environment, stdin=subprocess.DEVNULL,
                                cwd=self.prefix / "drive_c", **options)

    def run(self, program, *arguments, timeout=120):
        """Exit code and output; an exit code of None when it ran past the time-out and was ended."""
        process = self.spawn(program, *arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            output, _ = process.communicate(timeout=timeout * SLOW)
            return process.returncode, output.decode(errors="replace")
        except subprocess.TimeoutExpired:
            process.kill()
            output, _ = process.communicate()
            return None, output.decode(errors="replace")

    def server(self, *options):
        subprocess.run([WINESERVER, *options], env=self.environment, check=True)

    def boot(self):
        self.server("-p")
        # The first program of a boot starts the services.
        self.spawn(r"C:\windows\system32\hostname.exe", stdout=subprocess.DEVNULL).wait()

    def shut_down(self):
        subprocess.run([WINESERVER, "-k"], env=self.environment)
        self.server("-w")
        shutil.rmtree(self.path("Z:\\"))
        self.path("Z:\\").mkdir()


class Steps:
    def __init__(self):
        self.failed = 0

    def note(self, step, ok, detail=""):
        self.failed += not ok
        detail = " ".join(str(detail).split())[:300]
        with open(RESULT, "a") as result:
            result.write(f"{step}\t{'ok' if ok else 'FAIL'}\t{detail}\n")
        print(f"{'ok  ' if ok else 'FAIL'} {step}: {detail}", flush=True)
        return ok

    def timed(self, step, action):
        """Runs a step that raises on failure, and notes how long it took."""
        started = time.monotonic()
        try:
            detail = action()
        except Exception as error:  # a failed step is noted, and the life goes on as far as it can
            return self.note(step, False, f"{type(error).__name__}: {error}")
        return self.note(step, True, f"{time.monotonic() - started:.0f} s" + (f", {detail}" if detail else ""))


def wait_until(condition, what, timeout=60):
    deadline = time.monotonic() + timeout * SLOW
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"waited in vain for {what}")
        time.sleep(0.2)
    return result


def start_screen():
    subprocess.Popen(["Xvfb", ":1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    wait_until(lambda: Path("/tmp/.X11-unix/X1").exists(), "the screen")


def windows_of(program):
    """The names of the screen's windows that a program of that name shows."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env={"DISPLAY": ":1"}, capture_output=True, text=True)
    return [line for line in tree.stdout.splitlines() if f'"{program.lower()}.exe"' in line.lower()]


def make_prefix(device):
    """A 64-bit Windows that also runs 32-bit programs, with its drives kept inside it."""
    cached = RUN / "cache/prefix.tar"
    if cached.exists():
        device.prefix.mkdir(parents=True)
        subprocess.run(["tar", "-xf", cached, "-C", device.prefix], check=True)
        return "from the cache"
    subprocess.run([WINE, "wineboot", "--init"], env=device.environment | {"WINEDEBUG": "err+all"}, check=True)
    device.server("-w")
    prefix.confine(device.prefix)
    (device.prefix / ".update-timestamp").write_text("disable\n")
    if (RUN / "cache").is_dir():
        # Machines that run side by side may both make it; each writes a file of its own and the last one wins.
        part = cached.with_suffix(f".{uuid.uuid4().hex}.part")
        subprocess.run(["tar", "-cf", part, "-C", device.prefix, "."], check=True)
        os.rename(part, cached)
    return "made"


def prepare(device):
    """What the device's own image holds before the product comes: its firmware, the logon start in the place of
    the logon host, and a note of every crash."""
    crash = {"Debugger": r"C:\windows\system32\cmd.exe /c echo %ld>> C:\crashes.txt", "Auto": "1"}
    prefix.seed_registry(device.prefix, {
        r"Software\Microsoft\Windows NT\CurrentVersion\AeDebug": crash,
        r"Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug": crash,
        r"System\VEMO": {"loglevel": 2, "FirmwareVersion": "4.01.100"},
        _LOGON_UI: {"debugger": rf"{PRODUCT}\bin\LogonLaunch.exe"}})


def add_outside_programs(device):
    """The device brings its own tools; here one that exits with 0 stands in for each."""
    for key, path in device.paths.items():
        ours_but_absent = path.startswith(PRODUCT) and path.endswith(".exe") and not device.path(path).exists()
        if ours_but_absent or key in ("format_com", "netsh_exe", "ipconfig_exe"):
            device.path(path).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(RUN / "outside.exe", device.path(path))


def install(device, steps):
    """Installs the package as an administrator would: by its own script."""
    shutil.copytree(RUN / "package", device.path(PACKAGE))
    device.boot()
    code, output = device.run(r"C:\windows\system32\cmd.exe", "/c", PACKAGE + r"\install.cmd", timeout=600)
    steps.note("install: install.cmd", code == 0, f"exit {code} {output}")
    shutil.rmtree(device.path(PACKAGE))


def store_get(port, path):
    with socket.create_connection(("127.0.0.1", port), timeout=60 * SLOW) as connection:
        connection.sendall(f"get {path}\n".encode())
        reply = b""
        while not reply.endswith(b">\n"):
            received = connection.recv(65536)
            if not received:
                break
            reply += received
    return reply.decode(errors="replace").strip()


def port_open(port, kind=socket.SOCK_STREAM):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=5).close()
        return True
    except OSError:
        return False


def loader(device, width, *arguments):
    return device.run(rf"C:\test\loader{width}.exe", *arguments)


def check_store(device, steps):
    steps.timed("store: ports 7000 and 7001 open", lambda: wait_until(
        lambda: port_open(7000) and port_open(7001), "the store's ports", timeout=300) and "")
    reply = store_get(7001, "userinterface.language")
    steps.note("store: get on 7001", reply == "ACK <en_US>", reply)
    code, output = loader(device, 32, "action", rf"{PRODUCT}\bin\libcfgclient.dll", "get", "userinterface.language")
    steps.note("store: get through libcfgclient", code == 0 and output.strip() == "en_US", f"exit {code} {output}")
    code, output = loader(device, 32, "action", rf"{PRODUCT}\bin\libcfgclient.dll", "setparam",
                          "userinterface.language", "de_DE")
    reply = store_get(7000, "userinterface.language")
    steps.note("store: commit through libcfgclient", code == 0 and reply == "ACK <de_DE>",
               f"exit {code} {output} then {reply}")
    profile = device.path("setup_ini") if "setup_ini" in device.paths else None
    if profile is not None:
        written = profile.exists() and "de_DE" in profile.read_text(errors="replace")
        steps.note("store: the local profile holds the commit", written, profile.name)


def logon_entry(device):
    """Whether the logon host's debugger entry is there, in its own (64-bit) view."""
    code, _ = device.run(r"C:\windows\system32\reg.exe", "query", "HKLM\\" + _LOGON_UI, "/v", "debugger")
    return code == 0


def first_boot(device, steps):
    """Windows starts the logon start in the place of its logon host; the services wait for it, and it hands over
    to the logon host once the boot service runs."""
    logon = device.spawn("LogonLaunch", "LogonUI.exe", "/flags:0x0", stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    steps.timed("logon start: system information marker", lambda: wait_until(
        lambda: device.path("systeminfo_ini").exists(), "the marker", timeout=300) and "")
    if not device.path("systeminfo_ini").exists():
        device.path("systeminfo_ini").parent.mkdir(parents=True, exist_ok=True)
        device.path("systeminfo_ini").write_text("")
    for marker in ("bootprepd_running_ini", "rmagent_running_ini"):
        steps.timed(f"services: {marker}", lambda: wait_until(
            lambda: device.path(marker).exists(), marker, timeout=300) and "")
    steps.timed("logon start: removes the logon host's debugger entry", lambda: wait_until(
        lambda: not logon_entry(device), "the entry to go", timeout=300) and "")
    # Here the process-kill tool would end the logon process, with this program as its debugger.
    logon.kill()
    logon.wait()


def running(program):
    """Whether a Windows program of that name runs in the machine."""
    for command_line in Path("/proc").glob("[0-9]*/cmdline"):
        try:
            if f"{program}.exe".lower() in command_line.read_bytes().decode(errors="replace").lower():
                return True
        except OSError:
            pass
    return False


def check_agent(steps):
    def discovery():
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.settimeout(20 * SLOW)
            probe.sendto(b"<vemo_scan>", ("127.0.0.1", 30005))
            answer = probe.recv(65536).decode(errors="replace")
        assert answer.startswith("<vlist><agentinfo>hwaddr=<") and "agentversion=<5>" in answer, answer
        return answer[:120]

    steps.note("agent: fleet_agent runs", running("fleet_agent"))
    steps.timed("agent: answers a discovery request on UDP 30005", discovery)

    def local_command():
        # The local port takes only what the command-line client sends; a worker refuses the rest.
        expected = "<commandreply><response>value=<ERROR: Command not supported></response></commandreply>"
        with socket.create_connection(("127.0.0.1", 30006), timeout=120 * SLOW) as connection:
            connection.sendall(b"<command><action>value=<update_firmware></action></command>")
            raw = b""
            while data := connection.recv(4096):
                raw += data
        assert raw.decode(errors="replace") == expected, raw
        return "through a worker"

    steps.timed("agent: a worker answers the local command port 30006", local_command)


def run_remaining(device, steps):
    """Starts each program that the life has not run, once. A window counts as shown; a crash fails."""
    programs = sorted(path.stem for path in device.path(rf"{PRODUCT}\bin").glob("*.exe"))
    for program in (name for name in programs if name not in _RUN_BEFORE):
        crashes = device.path(r"C:\crashes.txt")
        crashes.unlink(missing_ok=True)
        process = device.spawn(program, *_ARGUMENTS.get(program, []), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        started, shown = time.monotonic(), []
        while process.poll() is None and time.monotonic() - started < 60 * SLOW:
            shown = windows_of(program)
            if shown:
                break
            time.sleep(0.5)
        if process.poll() is None:
            process.kill()
        output = process.communicate()[0].decode(errors="replace")
        crashed = crashes.exists()
        if shown:
            outcome, ok = "showed a window", True
        elif process.returncode is not None and process.returncode >= 0:
            outcome, ok = f"exit {process.returncode}", True
        else:
            outcome, ok = "neither ended nor showed a window", program in _WATCHERS
        ok = ok and not crashed
        steps.note(f"program: {program}", ok, ("crashed; " if crashed else "") + f"{outcome} {output}")


def load_providers(device, steps):
    for dll, width, clsid in _PROVIDERS:
        code, output = loader(device, width, "provider", dll, clsid)
        steps.note(f"credential plug-in: {dll} in {width} bits", code == 0, f"exit {code} {output}")


def main():
    steps = Steps()
    RESULT.write_text("")
    folder = Path("/tmp/device")
    folder.mkdir()
    device = Device(folder)
    start_screen()
    if not steps.timed("prefix: 64-bit Windows with the 32-bit half", lambda: make_prefix(device)):
        return 1
    prepare(device)
    device.path(r"C:\test").mkdir(exist_ok=True)
    for width in (32, 64):
        shutil.copy(RUN / f"loader{width}.exe", device.path(r"C:\test"))
    install(device, steps)
    add_outside_programs(device)
    device.shut_down()
    steps.timed("boot: the services start", lambda: device.boot() or "")
    check_store(device, steps)
    first_boot(device, steps)
    check_agent(steps)
    load_providers(device, steps)
    run_remaining(device, steps)
    device.shut_down()
    for key in ("xplog_txt", r"C:\crashes.txt"):
        if device.path(key).exists():
            shutil.copy(device.path(key), RUN / device.path(key).name)
    steps.note("end", True, f"{steps.failed} failed")
    return 1 if steps.failed else 0


if __name__ == "__main__":
    sys.exit(main())
