"""Calls Windows inside a device, through tests/doubles/probe.cpp."""
import ctypes
import functools
import subprocess
import threading

from .layout import ARCH

# Wine's process creation gives this error now and then on a loaded machine; it says nothing about the program,
# which is then started again, at most STARTS times in all.
ERROR_INTERNAL_ERROR = 1359
STARTS = 3


class DeviceIsDown(Exception):
    pass


class Result(int):
    """What a function returned, as a signed 32-bit number; `pointer` has all its bits, `error` the last error."""

    def __new__(cls, raw, error):
        result = super().__new__(cls, ctypes.c_int32(raw).value)
        result.pointer, result.error = raw, error
        return result


def wide_text(buffer):
    """The text in a buffer of UTF-16, up to its terminator."""
    return bytes(buffer).decode("utf-16-le", "replace").split("\0")[0]


def _encode(argument):
    if argument is None or isinstance(argument, int):
        return f"{(argument or 0) % 2**64:x}"
    if isinstance(argument, str):
        return "@" + (argument + "\0").encode("utf-16-le").hex()
    return "@" + bytes(argument).hex()


class Probe:
    """`probe.user32.FindWindowW(None, "Title")` calls that function.

    A str is passed as wide text and bytes as narrow text; a bytearray or a ctypes object is a buffer that the call
    may change. Handles belong to the probe's process. A call that blocks needs a probe of its own.

    The probe has the width of the product's programs. A 64-bit library of the delivery, whose name ends in 64 or
    that lies in an x64 folder, is called in a probe of 64 bits, `companion`, started when it is first needed.
    """

    def __init__(self, device, program="probe"):
        self._lock = threading.Lock()
        on_wow64 = program == "probe" and device.bits == 64 and ARCH == "x86"
        self._device, self._companion_program, self._companion = device, on_wow64 and device.program_64("probe"), None
        self._companion_lock = threading.Lock()
        for start in range(1, STARTS + 1):
            self._process = device.spawn(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            try:
                self.call("kernel32", "GetTickCount")
                break
            except DeviceIsDown:
                # Wine's launcher ends with 1 when it could not start the program at all, which a loaded machine
                # sees now and then.
                if self._process.wait() != 1 or start == STARTS:
                    raise
        module = self.call("kernel32", "GetModuleHandleW", None).pointer
        # The machine field of the probe's own PE header says its width.
        header = module + int.from_bytes(self.peek(module + 0x3C, 4), "little")
        self.bits = 64 if self.peek(header + 4, 2) == b"\x64\x86" else 32

    def __getattr__(self, library):
        if library.startswith("_"):
            raise AttributeError(library)
        return _Library(self, library)

    def pointers(self, count=1):
        """The struct format of that many pointers or handles of the probe's width."""
        return "<" + ("Q" if self.bits == 64 else "I") * count

    @property
    def companion(self):
        """The probe of 64 bits: this one, unless it is a 32-bit probe on a 64-bit Windows."""
        if not self._companion_program:
            return self
        with self._companion_lock:
            if self._companion is None:
                self._companion = Probe(self._device, self._companion_program)
        return self._companion

    def is_alive(self):
        return self._process.poll() is None

    @property
    def host_process_id(self):
        """The id of the probe's process on the host, which runs Wine."""
        return self._process.pid

    def call(self, library, function, *arguments):
        if self._companion_program and (library.lower().endswith("64") or library.lower().startswith("x64\\")
                                        or "\\x64\\" in library.lower()):
            return self.companion.call(library, function, *arguments)
        request = "\t".join([library, function, *map(_encode, arguments)]) + "\n"
        with self._lock:
            try:
                self._process.stdin.write(request.encode())
                self._process.stdin.flush()
            except BrokenPipeError as error:
                raise DeviceIsDown(function) from error
            reply = self._process.stdout.readline().decode().rstrip("\r\n")
            # What the called function prints itself comes before the reply.
            while reply and reply != "missing" and "\t" not in reply:
                reply = self._process.stdout.readline().decode().rstrip("\r\n")
        if not reply:
            raise DeviceIsDown(function)
        assert reply != "missing", f"{library} has no {function}"
        result, error, *contents = reply.split("\t")
        buffers = [argument for argument in arguments if not (argument is None or isinstance(argument, int))]
        for buffer, content in zip(buffers, contents):
            if content and not isinstance(buffer, (str, bytes)):
                memoryview(buffer).cast("B")[:] = bytes.fromhex(content)
        return Result(int(result, 16), int(error, 16))

    def peek(self, address, size):
        buffer = bytearray(size)
        self.ntdll.RtlMoveMemory(buffer, address, size)
        return bytes(buffer)


class _Library:
    def __init__(self, probe, name):
        self._call = functools.partial(probe.call, name)

    def __getattr__(self, function):
        return functools.partial(self._call, function)
