"""Name resolution of a test: which host names the device's programs can look up."""
import contextlib
import subprocess
import tempfile
from pathlib import Path


@contextlib.contextmanager
def name_resolution(folder, hosts=()):
    """Names resolve from these (address, name) pairs alone, for this test process and what it starts.

    No lookup leaves the device: the name server is the device's own loopback, where none listens."""
    files = {"/etc/hosts": "".join(f"{address} {name}\n" for address, name in hosts) + "127.0.0.1 localhost\n",
             "/etc/resolv.conf": "nameserver 127.0.0.1\noptions attempts:1 timeout:1\n"}
    mounted = []
    folder = Path(tempfile.mkdtemp(dir=folder))
    try:
        for target, content in files.items():
            source = folder / Path(target).name
            source.write_text(content)
            subprocess.run(["mount", "--bind", source, target], check=True)
            mounted.append(target)
        yield
    finally:
        for target in reversed(mounted):
            subprocess.run(["umount", target], check=True)
