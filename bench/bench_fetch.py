"""pkg-fetch against the curl program of the same libcurl build, on the same loopback server."""
import pytest

from harness.layout import BUILD
from harness.servers import DEVICE, HttpServer
from harness.waiting import wait_until
from measure import medians, memory_mb

pytestmark = pytest.mark.device(services=[])

CURL = BUILD / "deps/curl/bin/curl.exe"
BIG = 512 << 20


def write_package(folder, name, script):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "manifest.lua").write_text(f'INFO = {{NAME = "{name}", VERSION = 1}}\n')
    (folder / "script.lua").write_text(script)


def fetch(device, url):
    result = device.run("pkg-fetch", url, timeout=600)
    assert result.returncode in (0, 1), result.stderr[-2000:]


def bench_fetch_download(device, figure, tmp_path):
    device.write(r"C:\bench\curl.exe", CURL.read_bytes())
    root = tmp_path / "source"
    for name, size in (("big", BIG), ("small", 16 << 20)):
        write_package(root / name, name, f"""
            assert(PKG:get("data.bin", "C:\\\\bench\\\\{name}.bin") == false)
            io.open("C:\\\\bench\\\\got", "w"):close()
            while not fs.exists("C:\\\\bench\\\\go") do sys.sleep(20) end
        """)
        with open(root / name / "data.bin", "wb") as data:
            data.truncate(size)
    with HttpServer(root, address=DEVICE) as source:
        def held_memory(name):
            for marker in ("got", "go"):
                device.path(rf"C:\bench\{marker}").unlink(missing_ok=True)
            started = device.start("pkg-fetch", source.url(name))
            wait_until(lambda: device.path(r"C:\bench\got").exists(), "the download", timeout=600)
            held = memory_mb(device, "pkg-fetch", "VmHWM")
            device.write(r"C:\bench\go")
            started.wait(600)
            return held

        small, big = held_memory("small"), held_memory("big")
        figure("PKG:get memory, 512 MB against 16 MB", big - small, at_most=8, unit="MB",
               detail=f"{big:.0f} MB against {small:.0f} MB")

        write_package(root / "timed", "timed", 'assert(PKG:get("data.bin", "C:\\\\bench\\\\timed.bin") == false)')
        (root / "timed/data.bin").symlink_to(root / "big/data.bin")
        by_curl = source.url("timed/data.bin")

        def ours():
            device.path("upd_log").unlink(missing_ok=True)
            device.path(r"C:\bench\timed.bin").unlink(missing_ok=True)
            fetch(device, source.url("timed"))

        def curl():
            result = device.run(r"C:\bench\curl.exe", "-s", "-o", r"C:\bench\curl.bin", by_curl, timeout=600)
            assert result.returncode == 0

        mine, theirs = medians(ours, curl, rounds=5)
    figure("PKG:get of 512 MB, speed against curl", theirs / mine, at_least=0.9,
           detail=f"{BIG / mine / 1e6:.0f} MB/s, curl {BIG / theirs / 1e6:.0f} MB/s")


def bench_fetch_up_to_date_catalog(device, figure, tmp_path):
    device.write(r"C:\bench\curl.exe", CURL.read_bytes())
    root = tmp_path / "source"
    names = [f"package{number:03}" for number in range(500)]
    (root / "catalog").mkdir(parents=True)
    (root / "catalog/catalog.lua").write_text("CATALOG = {" + ", ".join(f'"{name}"' for name in names) + "}\n")
    for name in names:
        write_package(root / "catalog" / name, name, "")
    with HttpServer(root, address=DEVICE) as source:
        fetch(device, source.url("catalog"))
        # The same requests: the catalog, and for each package its missing catalog and its manifest.
        requests = [source.url("catalog/catalog%2Elua")] + [
            source.url(f"catalog/{name}/{file}") for name in names for file in ("catalog%2Elua", "manifest%2Elua")]
        device.write(r"C:\bench\requests.txt", "".join(f'url = "{url}"\noutput = "NUL"\n' for url in requests))

        def ours():
            fetch(device, source.url("catalog"))

        def curl():
            device.run(r"C:\bench\curl.exe", "-s", "-K", r"C:\bench\requests.txt", timeout=600)

        mine, theirs = medians(ours, curl, rounds=5)
    figure("up-to-date catalog of 500 packages, against its bare requests", mine / theirs, at_most=2,
           detail=f"{mine:.2f} s, curl {theirs:.2f} s")
