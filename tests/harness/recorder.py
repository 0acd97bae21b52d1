"""Outside programs, played by tests/doubles/recorder.cpp."""
import shutil
from dataclasses import dataclass
from pathlib import PureWindowsPath

from .layout import TEST_FOLDER
from .waiting import wait_until


@dataclass
class Call:
    program: str  # the file's name in lower case, without its extension
    arguments: list
    command_line: str
    input: bytes


def recorded_calls(device):
    file = device.path(TEST_FOLDER) / "calls.txt"
    calls = []
    for line in file.read_text().split("\n")[:-1] if file.exists() else []:
        program, *fields = line.split("\t")
        given, command_line, *arguments = map(bytes.fromhex, fields)
        calls.append(Call(program, [argument.decode() for argument in arguments], command_line.decode(), given))
    return calls


class Recorder:
    def __init__(self, device, windows_path):
        self._device, self.name = device, PureWindowsPath(windows_path).stem.lower()
        recorder = device.path(TEST_FOLDER) / "recorder.exe"
        # A program of either width that runs a program of system32 finds the recorder there.
        for target in map(device.path, device.system_twins(windows_path)):
            target.parent.mkdir(parents=True, exist_ok=True)
            if not (target.exists() and target.read_bytes() == recorder.read_bytes()):
                target.unlink(missing_ok=True)
                shutil.copy(recorder, target)

    def _script(self, part, content):
        file = self._device.path(TEST_FOLDER) / f"scripts/{self.name}.{part}"
        file.parent.mkdir(exist_ok=True)
        file.unlink(missing_ok=True) if content is None else file.write_bytes(content)

    def script(self, exit_code=0, output=None, read_input=False, run=None, hold=False):
        """`exit_code` may be a list, one for each call, whose last repeats. `run` is a command line to run.
        With `hold` a call does not end before release()."""
        codes = exit_code if isinstance(exit_code, list) else [exit_code]
        self._script("exit", " ".join(map(str, codes)).encode())
        self._script("output", output.encode() if isinstance(output, str) else output)
        self._script("input", b"" if read_input else None)
        self._script("run", run and run.encode())
        self._script("hold", b"" if hold else None)

    def release(self):
        self._script("hold", None)

    @property
    def calls(self):
        return [call for call in recorded_calls(self._device) if call.program == self.name]

    def wait_for_calls(self, count=1):
        wait_until(lambda: len(self.calls) >= count, f"{count} call(s) of {self.name}")
        return self.calls
