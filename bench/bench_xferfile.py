"""xferfile downloads as fast as the curl program of the same libcurl build, in memory that does not grow."""
import os
import shutil
import time

from harness.layout import BUILD, TEST_FOLDER
from harness.servers import HttpServer
from measure import medians, memory_mb

BIG, SMALL = 512 << 20, 64 << 20


def peak_memory_mb(device, program, name):
    """Runs the program to its end, sampling the most memory it has held."""
    started, peak = device.start(program, *name), 0.0
    while started.returncode is None:
        try:
            peak = max(peak, memory_mb(device, program.rsplit("\\", 1)[-1], "VmHWM"))
        except (StopIteration, FileNotFoundError, ProcessLookupError):
            pass
        time.sleep(0.05)
    assert started.returncode == 0, started.stderr
    return peak


def bench_a_large_download(device, tmp_path, figure):
    for name, size in (("big.bin", BIG), ("small.bin", SMALL)):
        with open(tmp_path / name, "wb") as file:
            file.truncate(size)
    curl = device.path(TEST_FOLDER) / "curl.exe"
    shutil.copy(BUILD / "deps/curl/bin/curl.exe", curl)

    with HttpServer(tmp_path) as server:
        def xferfile(name="big.bin"):
            return ["-s", server.url(name), "-t", r"C:\data\by-xferfile.bin", "-f"]

        def by_xferfile():
            assert device.run("xferfile", *xferfile()).returncode == 0

        def by_curl():
            assert device.run(TEST_FOLDER + r"\curl.exe", "-sS", "-o", r"C:\data\by-curl.bin",
                              server.url("big.bin")).returncode == 0

        device.path(r"C:\data").mkdir(exist_ok=True)
        ours, theirs = medians(by_xferfile, by_curl, rounds=5)
        assert os.path.getsize(device.path(r"C:\data\by-xferfile.bin")) == BIG
        figure("xferfile: speed of a 512 MB download beside curl's", theirs / ours, at_least=0.9,
               detail=f"{BIG / ours / 2**20:.0f} MB/s against {BIG / theirs / 2**20:.0f} MB/s")

        small = peak_memory_mb(device, "xferfile", xferfile("small.bin"))
        big = peak_memory_mb(device, "xferfile", xferfile("big.bin"))
        figure("xferfile: peak memory of a 512 MB download beside a 64 MB one", big / small, at_most=1.1,
               detail=f"{small:.1f} MB and {big:.1f} MB")
