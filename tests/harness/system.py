"""The services, processes and named pipes of a running device."""
import contextlib
import struct
import threading
from ctypes import c_uint32

from .probe import ERROR_INTERNAL_ERROR, DeviceIsDown, Probe, wide_text
from .waiting import wait_until

_SERVICE_STATES = {1: "stopped", 2: "starting", 3: "stopping", 4: "running"}
_ALL_SERVICE_ACCESS, _ALL_PROCESS_ACCESS = 0xF01FF, 0x1FFFFF
# An internal error, or a failed call of the manager's own.
_NOT_YET_ENDED = (ERROR_INTERNAL_ERROR, 1726)


class Service:
    def __init__(self, probe, name):
        self._probe, self._api, self.name = probe, probe.advapi32, name

    @contextlib.contextmanager
    def _open(self):
        manager = self._api.OpenSCManagerW(None, None, 1).pointer
        service = self._api.OpenServiceW(manager, self.name, _ALL_SERVICE_ACCESS).pointer
        yield service
        for handle in filter(None, (service, manager)):
            self._api.CloseServiceHandle(handle)

    def _status(self):
        status = bytearray(36)
        with self._open() as service:
            if service:
                self._api.QueryServiceStatusEx(service, 0, status, len(status), c_uint32())
        return struct.unpack("9I", status)

    @property
    def state(self):
        """"stopped", "starting", "running" or "stopping"; None when it is not installed."""
        return _SERVICE_STATES.get(self._status()[1])

    @property
    def process(self):
        return Process(self._probe, self._status()[7], self.name)

    def wait_for(self, state, timeout=60):
        wait_until(lambda: self.state == state, f"{self.name} to be {state}", timeout)

    def start(self):
        def attempt():
            with self._open() as service:
                started = self._api.StartServiceW(service, 0, None)
            # Wine's service manager answers these while it has not yet seen a killed process end.
            return None if not started and started.error in _NOT_YET_ENDED else [started]

        [started] = wait_until(attempt, f"{self.name} to be startable")
        assert started, f"{self.name} did not start: error {started.error}"
        self.wait_for("running")

    def control(self, code):
        with self._open() as service:
            return bool(self._api.ControlService(service, code, bytearray(28)))

    def stop(self):
        self.control(1)
        self.wait_for("stopped")

    def kill(self):
        """Wine's service manager goes on calling it running, but lets it be started again."""
        self.process.kill()


class Process:
    def __init__(self, probe, process_id, name):
        self._api, self.id, self.name = probe.kernel32, process_id, name

    @contextlib.contextmanager
    def open(self):
        handle = self._api.OpenProcess(_ALL_PROCESS_ACCESS, False, self.id)
        yield handle
        self._api.CloseHandle(handle)

    def kill(self):
        with self.open() as handle:
            self._api.TerminateProcess(handle, 1)
            self._api.WaitForSingleObject(handle, 10_000)


def processes(probe):
    api, found = probe.kernel32, []
    # A PROCESSENTRY32W: its name follows a pointer-sized field, and the record ends on a pointer's boundary.
    name_at = 44 if probe.bits == 64 else 36
    size = name_at + 520 + (4 if probe.bits == 64 else 0)
    entry = bytearray(struct.pack("I", size).ljust(size, b"\0"))
    snapshot = api.CreateToolhelp32Snapshot(2, 0)
    more = api.Process32FirstW(snapshot, entry)
    while more:
        found.append(Process(probe, struct.unpack_from("I", entry, 8)[0], wide_text(entry[name_at:name_at + 520])))
        more = api.Process32NextW(snapshot, entry)
    api.CloseHandle(snapshot)
    return found


def _pipe_path(name):
    return "\\\\.\\pipe\\" + name


def call_pipe(probe, name, request):
    """Sends one message as soon as the pipe is there. Returns the reply, or None when the server sent none."""
    reply, size = bytearray(4096), c_uint32()
    absent, timed_out, busy = 2, 121, 231

    def attempt():
        result = probe.kernel32.CallNamedPipeW(_pipe_path(name), request, len(request), reply, len(reply), size, 5000)
        return None if not result and result.error in (absent, timed_out, busy) else [result]

    answered, = wait_until(attempt, f"the pipe {name}")
    return bytes(reply[:size.value]) if answered else None


class PipeDouble:
    """An outside service's pipe. `reply` is bytes, None, or a function from the request to one of these."""

    def __init__(self, device, name, reply=None):
        self.requests, self.reply = [], reply
        self._api = Probe(device).kernel32
        duplex, messages = 3, 6
        self._pipe = self._api.CreateNamedPipeW(_pipe_path(name), duplex, messages, 255, 8192, 8192, 5000, None)
        assert self._pipe != -1
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        with contextlib.suppress(DeviceIsDown):
            while True:
                self._api.ConnectNamedPipe(self._pipe, None)
                self._serve_client()
                self._api.DisconnectNamedPipe(self._pipe)

    def _serve_client(self):
        buffer, size = bytearray(8192), c_uint32()
        while self._api.ReadFile(self._pipe, buffer, len(buffer), size, None):
            self.requests.append(bytes(buffer[:size.value]))
            reply = self.reply(self.requests[-1]) if callable(self.reply) else self.reply
            if reply is None:
                return
            self._api.WriteFile(self._pipe, reply, len(reply), size, None)
