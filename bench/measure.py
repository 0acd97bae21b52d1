"""What the benchmarks measure with."""
import os
import statistics
import struct
import time
from ctypes import c_uint32
from pathlib import Path


def timed(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def medians(*actions, rounds=9):
    """The median seconds of each action. They take turns, so that a busy moment costs them all alike."""
    times = [[timed(action) for action in actions] for _ in range(rounds)]
    return [statistics.median(column) for column in zip(*times)]


def _host_folder(device, program):
    def is_program(folder):
        first = (folder / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
        return first.lower().endswith(f"\\{program.lower()}.exe")

    return next(filter(is_program, (Path(f"/proc/{number}") for number in device.network.process_ids())))


def memory_mb(device, program, field="RssAnon"):
    """The running program's own resident memory; with field="VmHWM" the most that it has ever held."""
    status = dict(line.split(":", 1) for line in (_host_folder(device, program) / "status").read_text().splitlines())
    return int(status[field].split()[0]) / 1024


def processor_seconds(device, program):
    fields = (_host_folder(device, program) / "stat").read_text().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def handle_count(device, program):
    """Wine's GetProcessHandleCount always says 0, so this counts in the system's handle table."""
    process_id = device.processes(program)[0].id
    table, system_handle_information, entry_size = bytearray(1 << 20), 16, 24
    assert device.probe.ntdll.NtQuerySystemInformation(system_handle_information, table, len(table), c_uint32()) == 0
    entries = range(struct.unpack_from("I", table)[0])
    return sum(struct.unpack_from("I", table, 8 + index * entry_size)[0] == process_id for index in entries)
