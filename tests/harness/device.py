"""A throw-away thin client: a Wine prefix with the product installed, a screen and a network of its own."""
import ctypes
import os
import re
import shutil
import struct
import subprocess
import tempfile
import threading
from ctypes import c_uint32
from pathlib import Path

from . import prefix, system
from .desktop import DISPLAY, Desktop
from .layout import ARCH, IMAGES, PATHS, PRODUCT, PROGRAM_BITS, SCRATCH, SYSTEM32, TEST_FOLDER, TEST_FOLDER_64
from .network import Network
from .probe import ERROR_INTERNAL_ERROR, STARTS, Probe
from .recorder import Recorder, recorded_calls
from .registry import Registry
from .store import Store
from .waiting import wait_until

# Wine's loader for each width of Windows. The 64-bit one starts the 32-bit loader for a 32-bit program.
WINES = {64: "/usr/lib/wine/wine64", 32: "/usr/lib/wine/wine"}
WINE, WINESERVER = WINES[64], "/usr/lib/wine/wineserver64"

# Wine's own copy of these gives way to a double in its place.
_REPLACEABLE = "netsh ipconfig tasklist taskkill net xcopy regsvr32 reg shutdown".split()

_SYSTEMS = {
    "windows10": {"CurrentVersion": "6.3", "CurrentBuild": "17763", "CurrentBuildNumber": "17763",
                  "CurrentMajorVersionNumber": 10, "CurrentMinorVersionNumber": 0,
                  "EditionID": "EnterpriseS", "ProductName": "Windows 10 Enterprise LTSC 2019"},
    "windows7": {"CurrentVersion": "6.1", "EditionID": "Professional", "ProductName": "Windows 7 Professional"},
    "embedded7": {"CurrentVersion": "6.1", "EditionID": "Embedded", "ProductName": "Windows Embedded Standard"},
    "older": {"CurrentVersion": "5.2", "CurrentBuildNumber": "3790", "ProductName": "Microsoft Windows XP"},
}


class Program:
    """A started program. Linux sees its exit code modulo 256."""

    # What Wine's launcher prints on its standard output, and all it prints, when it could not start the program at
    # all; it then ends with 1. It happens now and then while the machine is loaded and says nothing about the
    # program, so the program is started again. A program that ran and passes on such words of a child has printed
    # more, or elsewhere, and is not.
    _NOT_STARTED = re.compile(rb"Application could not be started[^\n]*\n(ShellExecuteEx failed: [^\n]*\n)?[\r\n]*")

    def __init__(self, device, name, arguments, input, options):
        # Files rather than pipes, which a child of the program would keep open.
        self._files = [tempfile.TemporaryFile(dir=device.folder) for _ in range(3)]
        self._files[0].write(input.encode() if isinstance(input, str) else input)
        streams = dict(zip(("stdin", "stdout", "stderr"), self._files))
        self._spawn = lambda: device.spawn(name, *arguments, **streams, **options)
        self._failure = None
        self._launch()
        # Lives as long as the program may still be started again.
        self._starter = threading.Thread(target=self._start_again_when_not_started, daemon=True)
        self._starter.start()

    def _launch(self):
        for file in self._files:
            file.seek(0)
        for file in self._files[1:]:
            file.truncate()
        self.process = self._spawn()

    def _never_started(self):
        return (self.process.wait() == 1 and not self._content(2)
                and self._NOT_STARTED.fullmatch(self._content(1)) is not None)

    def _start_again_when_not_started(self):
        try:
            for _ in range(STARTS - 1):
                if not self._never_started():
                    return
                self._launch()
        except Exception as failure:
            # The output of the earlier start is gone: its exit code must not stand for this one.
            self._failure = failure

    def _content(self, index):
        return os.pread(self._files[index].fileno(), 1 << 28, 0)

    def _checked(self, value):
        if self._failure:
            raise self._failure
        return value

    returncode = property(lambda self: None if self._starter.is_alive() else self._checked(self.process.poll()))
    output_bytes = property(lambda self: self._content(1))
    stdout = property(lambda self: self._content(1).decode(errors="replace").replace("\r\n", "\n"))
    stderr = property(lambda self: self._content(2).decode(errors="replace").replace("\r\n", "\n"))

    def wait(self, timeout=120):
        self._starter.join(timeout)
        return self._checked(self.process.wait(0 if self._starter.is_alive() else None))


class Device:
    """`services` start at boot (None: all); the others are installed and wait to be started.

    `bits` is the width of its Windows: 64, which runs 32-bit programs beside 64-bit ones, or 32.
    """

    def __init__(self, services=("cfgstored",), windows="windows10", debug="-all", boot=True, image=True, bits=64):
        self.folder = Path(tempfile.mkdtemp(dir=SCRATCH, prefix="device-"))
        self.prefix = self.folder / "prefix"
        self.bits = bits
        self.wine = WINES[bits]
        self.network = Network()
        self.store = Store()
        self._automatic = []
        # Every process that spawn started, collected when the device goes down: nothing else waits for a probe.
        self._children = []
        self._console = open(self.folder / "console.txt", "ab")
        self.environment = {
            "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": str(self.folder), "TMPDIR": str(self.folder),
            "USER": "operator", "DISPLAY": DISPLAY, "WINEPREFIX": str(self.prefix), "WINEDEBUG": debug,
            "WINEARCH": f"win{bits}", "WINELOADER": self.wine, "WINESERVER": WINESERVER,
            "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=;credui," + ".exe,".join(_REPLACEABLE) + ".exe=n,b"}
        self._start_screen()
        if image is True:
            image = IMAGES[bits]
        if image:
            prefix.clone(image, self.prefix)
            self._choose(services, windows)
        if boot:
            self.boot()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.remove()

    # Power

    def _start_screen(self, attempts=5):
        ready, ready_writer = os.pipe()
        subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "unix", "-nolock", "-noreset",
                          "-extension", "GLX", "-displayfd", str(ready_writer)],
                         pass_fds=[ready_writer], stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(ready_writer)
        with open(ready) as display:
            started = display.readline()
        # Servers that start at the same moment can lose the keymap file, which is named after the display.
        if not started:
            assert attempts > 1, "Xvfb did not start"
            self._start_screen(attempts - 1)

    def _choose(self, services, windows):
        automatic, on_demand = 2, 3
        hive = (self.prefix / "system.reg").read_text(errors="replace").split("\n\n")
        ours = [key.split("]")[0].split("\\\\")[-1] for key in hive if '"Group"="VEMOSERVICES' in key]
        chosen = [name for name in ours if services is None or name in services]
        self._automatic = [rf"System\CurrentControlSet\Services\{name}" for name in chosen]
        self.seed({rf"System\CurrentControlSet\Services\{name}":
                   {"Start": automatic if name in chosen else on_demand} for name in ours})
        if windows:
            # The image is a Windows 10, whose version number the older systems must not inherit.
            version = {"CurrentMajorVersionNumber": 0} | _SYSTEMS[windows]
            self.seed({r"Software\Microsoft\Windows NT\CurrentVersion": version}, view=None)

    @property
    def wow64(self):
        """Whether the product's programs run under WOW64, as 32-bit programs on a 64-bit Windows do. Only then do
        they see a 64-bit Windows: a 64-bit program of the x64 build takes its Windows for a 32-bit one."""
        return PROGRAM_BITS == 32 and self.bits == 64

    @property
    def program_files(self):
        """The folder that the product's programs know as %ProgramFiles%: a 32-bit program on a 64-bit Windows gets
        the one of the 32-bit programs."""
        return r"C:\Program Files (x86)" if self.wow64 else r"C:\Program Files"

    @property
    def views(self):
        """The registry views of its Windows: a 32-bit Windows has one."""
        return (64, 32) if self.bits == 64 else (32,)

    def in_view(self, key, view=PROGRAM_BITS):
        """The key of HKLM's file in which a key below SOFTWARE lies in that view."""
        head, _, rest = key.partition("\\")
        redirected = view == 32 and self.bits == 64 and head.lower() == "software" and rest
        return rf"{head}\Wow6432Node\{rest}" if redirected else key

    def seed(self, keys, view=PROGRAM_BITS):
        """Sets HKLM values, {key: {name: text or number}}, before the boot, in a view (None: in each view)."""
        views = self.views if view is None else (view,)
        prefix.seed_registry(self.prefix, {self.in_view(key, each): values
                                           for key, values in keys.items() for each in views})

    def boot(self):
        automatic, on_demand = 2, 3
        self.seed({key: {"Start": automatic} for key in self._automatic})
        self.network.enter()
        prefix.check_confined(self.prefix)
        subprocess.run([WINESERVER, "-p"], env=self.environment, stdout=self._console, stderr=self._console, check=True)
        # The first program of a boot hands its output to the services, so it gets the console file.
        self.spawn(SYSTEM32 + r"\hostname.exe", stdout=subprocess.DEVNULL).wait()
        self.probe = Probe(self)
        self.registry, self.desktop = Registry(self.probe), Desktop(self.probe)
        # Wine's service manager has read the start types. At a restart from inside it starts the automatic services
        # again in the same session, with the RAM drive as it was; on a device they start only at its next boot.
        for key in self._automatic:
            self.registry.set("HKLM\\" + key, "Start", on_demand)

    def shut_down(self):
        """Ends every program, keeps the disks and the registry, and loses the RAM drive."""
        subprocess.run([WINESERVER, "-k"], env=self.environment)
        subprocess.run([WINESERVER, "-w"], env=self.environment, check=True)
        for child in list(self._children):
            child.poll()
        shutil.rmtree(self.path("Z:\\"))
        self.path("Z:\\").mkdir()

    def restart(self):
        self.shut_down()
        self.boot()

    @property
    def went_down(self):
        """Whether a program has ended the Windows session since the boot, by a restart or a shutdown."""
        return not self.probe.is_alive()

    def wait_until_down(self, timeout=120):
        wait_until(lambda: self.went_down, "the device to go down", timeout)

    def remove(self):
        self.network.close()
        # Everything in the device's network has been killed, so each child has ended or soon will.
        for child in self._children:
            try:
                child.wait(60)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        self._children.clear()
        self._console.close()
        prefix.remove(self.prefix)
        shutil.rmtree(self.folder, ignore_errors=True)

    # Files

    def path(self, key_or_path):
        """The host's Path for a path key or a Windows path."""
        return prefix.host_path(self.prefix, PATHS.get(key_or_path, key_or_path))

    def write(self, key_or_path, content=b""):
        path = self.path(key_or_path)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content.encode() if isinstance(content, str) else content)
        return path

    def _text_of(self, path, encoding="utf-8"):
        return path.read_bytes().decode(encoding, "replace").replace("\r\n", "\n") if path.is_file() else ""

    @property
    def log(self):
        return self._text_of(self.path("xplog_txt"), "utf-16")

    @property
    def console(self):
        """What Wine and the services printed."""
        return self._text_of(self.folder / "console.txt")

    @property
    def crashes(self):
        return self._text_of(self.path(TEST_FOLDER) / "crashes.txt").splitlines()

    def wait_for_log(self, text, timeout=60):
        wait_until(lambda: text in self.log, f"{text!r} in the log", timeout)

    # Programs

    def _locate(self, program):
        if program in PATHS or "\\" in program:
            return PATHS.get(program, program)
        places = [rf"{folder}\{program}.exe" for folder in (PRODUCT + r"\bin", TEST_FOLDER, SYSTEM32)]
        return next((place for place in places if self.path(place).exists()), places[-1])

    def _loader_of(self, program):
        """Wine's loader of the program's own width. Given a 32-bit program, the 64-bit loader would leave it to a
        launcher that starts it as a process of its own, whose exit and processor time the caller would not see."""
        try:
            with open(self.path(program), "rb") as file:
                head = file.read(4096)
        except (OSError, ValueError):
            return self.wine
        header = int.from_bytes(head[0x3C:0x40], "little")
        return WINES[32] if head[header + 4:header + 6] == b"\x4c\x01" else self.wine

    def system_folder(self, bits=PROGRAM_BITS):
        """The folder that a program of that width opens as C:\\windows\\system32."""
        return r"C:\windows\syswow64" if bits == 32 and self.bits == 64 else SYSTEM32

    def system_twins(self, windows_path):
        """A path, and where it lies in the other system folder when the path is in system32 of a 64-bit Windows."""
        head, folder, rest = windows_path.lower().partition(SYSTEM32.lower() + "\\")
        return [windows_path] + ([rf"C:\windows\syswow64\{windows_path[len(SYSTEM32) + 1:]}"]
                                 if self.bits == 64 and folder and not head else [])

    @staticmethod
    def program_64(name):
        """The path of a 64-bit test program, the host of a 64-bit library of the delivery."""
        return rf"{TEST_FOLDER_64 if ARCH == 'x86' else TEST_FOLDER}\{name}.exe"

    def spawn(self, program, *arguments, env=None, cwd="C:\\", **streams):
        """A subprocess.Popen of a program given by its name, its path key or its path."""
        self.network.enter()
        program = self._locate(program)
        libraries = {"WINEPATH": PRODUCT + r"\bin"} if program.startswith(TEST_FOLDER) else {}
        streams = {"stdin": subprocess.DEVNULL, "stdout": self._console, "stderr": self._console} | streams
        child = subprocess.Popen([self._loader_of(program), program, *map(str, arguments)],
                                 env=self.environment | libraries | (env or {}), cwd=self.path(cwd),
                                 start_new_session=True, **streams)
        self._children.append(child)
        return child

    def start(self, program, *arguments, input=b"", **options):
        return Program(self, program, arguments, input, options)

    def run(self, program, *arguments, timeout=120, **options):
        started = self.start(program, *arguments, **options)
        started.wait(timeout)
        return started

    def exit_code(self, program, *arguments, timeout=120):
        """The Windows exit code of a run. Linux sees a process that ends itself from a second thread as killed."""
        command = subprocess.list2cmdline([self._locate(program), *map(str, arguments)])
        size = 104 if self.probe.bits == 64 else 68
        startup, started = bytearray(struct.pack("I", size).ljust(size, b"\0")), bytearray(24)
        kernel32 = self.probe.kernel32
        for _ in range(STARTS):
            created = kernel32.CreateProcessW(None, command, None, None, False, 0, None, None, startup, started)
            if created or created.error != ERROR_INTERNAL_ERROR:
                break
        assert created, command
        process, thread = struct.unpack_from(self.probe.pointers(2), started)
        try:
            assert kernel32.WaitForSingleObject(process, timeout * 1000) == 0, f"{command} did not end"
            code = c_uint32()
            kernel32.GetExitCodeProcess(process, code)
            return ctypes.c_int32(code.value).value
        finally:
            for handle in (process, thread):
                kernel32.CloseHandle(handle)

    def processes(self, name):
        return [process for process in system.processes(self.probe) if process.name.lower() == name.lower() + ".exe"]

    def service(self, name):
        return system.Service(self.probe, name)

    def call_pipe(self, name, request):
        return system.call_pipe(self.probe, name, request)

    # Doubles

    def double(self, program, **script):
        """Puts the recorder in the program's place. See Recorder.script for how it can behave."""
        recorder = Recorder(self, self._locate(program))
        recorder.script(**script)
        return recorder

    @property
    def calls(self):
        """Every call of a double so far, in order."""
        return recorded_calls(self)

    def pipe_double(self, name, reply=None):
        return system.PipeDouble(self, name, reply)
