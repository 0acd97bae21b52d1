"""A device's own network: loopback, and one adapter whose cable ends at a neighbour with no way further."""
import contextlib
import ctypes
import os
import signal
import subprocess
from pathlib import Path

HOST_NAME = "thinclient"
ADDRESS = "192.0.2.10"
NEIGHBOUR = "192.0.2.1"
MAC = "02:00:5e:10:00:0a"

_NEW_NET, _NEW_MOUNTS = 0x40000000, 0x00020000
_libc = ctypes.CDLL(None, use_errno=True)


def _check(result):
    if result != 0:
        raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))


def _new_namespace():
    _check(_libc.unshare(_NEW_NET))
    return os.open("/proc/thread-self/ns/net", os.O_RDONLY)


def _ip(*commands):
    subprocess.run(["ip", "-batch", "-"], input="\n".join(commands), text=True, check=True)


def own_mounts():
    """From here on this process's mounts are not those of the other test processes."""
    _check(_libc.unshare(_NEW_MOUNTS))


class Network:
    """Making one moves the calling thread into it; threads and processes started afterwards are there too."""

    def __init__(self):
        self._outside = _new_namespace()
        self._inside = _new_namespace()
        _ip("link set lo up",
            f"link add eth0 address {MAC} type veth peer name lan0 netns /proc/{os.getpid()}/fd/{self._outside}",
            "link set eth0 addrgenmode none", f"address add {ADDRESS}/24 broadcast + dev eth0", "link set eth0 up",
            f"route add default via {NEIGHBOUR}")
        with self.as_neighbour():
            _ip("link set lo up", f"address add {NEIGHBOUR}/24 broadcast + dev lan0", "link set lan0 up")
        # Wine reads the adapter's state from sysfs, which shows the network of whoever mounted it.
        self._has_sysfs = subprocess.run(["mount", "-t", "sysfs", "sysfs", "/sys"], capture_output=True).returncode == 0

    def enter(self):
        _check(_libc.setns(self._inside, _NEW_NET))

    @contextlib.contextmanager
    def as_neighbour(self):
        """Sockets and processes made in this block belong to the other host on the device's network."""
        _check(_libc.setns(self._outside, _NEW_NET))
        try:
            yield
        finally:
            self.enter()

    def process_ids(self):
        """Everything that was started in this network, and still runs."""
        ours = {os.fstat(namespace).st_ino for namespace in (self._inside, self._outside)}
        found = []
        for process in Path("/proc").glob("[0-9]*"):
            with contextlib.suppress(OSError):
                if (process / "ns/net").stat().st_ino in ours and int(process.name) != os.getpid():
                    found.append(int(process.name))
        return found

    def kill_processes(self):
        while remaining := self.process_ids():
            for process_id in remaining:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(process_id, signal.SIGKILL)

    def close(self):
        self.kill_processes()
        if self._has_sysfs:
            subprocess.run(["umount", "--lazy", "/sys"], check=True)
        os.close(self._inside)
        os.close(self._outside)
