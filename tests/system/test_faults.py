"""Faults in a device's life: its services ended at random moments or at a chosen one, its server gone, its data
drive unwritable.

The random moments come of a seed, which a failure names; VEMO_FAULT_SEED=<seed> ./dev test test_faults replays them."""
import contextlib
import errno
import hashlib
import itertools
import os
import random
import re
import shutil
import socket
import subprocess
import threading
import time

import pytest

from harness import PATHS, system
from harness.life import BOOT_TIMEOUT, CONFIRMED, UPDATE_BOOT_TIMEOUT, Life, settings_reply
from harness.management_server import discover
from harness.probe import DeviceIsDown, Probe
from harness.servers import HttpServer
from harness.store import READ_WRITE, connect
from harness.system import Service
from harness.waiting import wait_until
from harness.write_filter import WriteFilter
from system.update.test_fetch import catalog, package

pytestmark = [pytest.mark.early, pytest.mark.timeout(1800), pytest.mark.device(services=None, boot=False)]

LAYOUT = "userinterface.keyboard.layout"
# A setting that nothing acts on, for commits that only count.
NAME = "firmware_snapshot.custom_firmware_name"
UNREACHABLE = "ERROR: Cannot connect to remote management server"


@contextlib.contextmanager
def random_moments():
    """The random source of the moments of faults. A failure names its seed, which VEMO_FAULT_SEED gives back."""
    seed = int(os.environ.get("VEMO_FAULT_SEED") or random.randrange(1 << 32))
    try:
        yield random.Random(seed)
    except (Exception, pytest.fail.Exception) as error:
        raise AssertionError(f"{error}\nThe moments came of VEMO_FAULT_SEED={seed}.") from error


@pytest.fixture
def life(tmp_path, device):
    """A booted device of the installed image, registered with its server."""
    with Life(tmp_path, lambda **_: device) as life:
        life.device = device
        life.boot()
        assert life.register() == "OK"
        yield life


class Ending:
    """Ends a service `moment` seconds into the work of the block, and starts it again as its failure action would.
    `then` is what the outside world does once the service runs again.

    The device's probe makes one call at a time, so a fault through it waits for any call that the block has in
    flight. `aside` gives the fault a probe of its own, and `after` the condition from which the moment counts."""

    def __init__(self, device, service, moment, then=lambda: None, aside=False, after=None):
        self.device, self.service, self.moment, self.then = device, service, moment, then
        self.aside, self.after = aside, after
        self.ended, self._error = False, None
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    @property
    def pending(self):
        """Whether the service is still to be ended."""
        return not self.ended and self._thread.is_alive()

    def __exit__(self, *_):
        self._thread.join(BOOT_TIMEOUT)
        assert not self._thread.is_alive(), f"{self.service} did not start again"
        if self._error:
            raise self._error
        assert self.ended or self.device.went_down, f"{self.service} was never ended"

    def _run(self):
        try:
            service = Service(Probe(self.device), self.service) if self.aside else self.device.service(self.service)
            if self.after:
                wait_until(self.after, f"the moment from which {self.service} is ended", BOOT_TIMEOUT)
            # The moment of the fault, not a wait for anything.
            time.sleep(self.moment)
            service.kill()
            self.ended = True
            print(f"{self.service} ended after {self.moment:.2f} s")
            service.start()
            self.then()
        except Exception as error:
            # A device that went down meanwhile starts its services with its next boot.
            if not (isinstance(error, DeviceIsDown) or self.device.went_down):
                self._error = error  # for the test's own thread to raise


# Services ended

def commit_until_cut(connection, acknowledged):
    """Commits 1, 2, 3 ... as the name, one transaction each, and notes each number that the store acknowledged."""
    with contextlib.suppress(OSError), connection.makefile("rb") as replies:
        for number in itertools.count(1):
            connection.sendall(b"tran start\n")
            started = re.fullmatch(rb"ACK <Transaction ID: (\w+)>\n", replies.readline())
            if not started:
                return
            transaction = started[1]
            connection.sendall(b"set %s <%d> %s\ntran commit %s\n" % (NAME.encode(), number, transaction, transaction))
            if replies.readline()[:3] != b"ACK" or replies.readline() != b"ACK <%s>\n" % transaction:
                return
            acknowledged.append(number)


def end_the_store(life, chance):
    device, acknowledged = life.device, []
    with connect(READ_WRITE) as connection:
        writer = threading.Thread(target=commit_until_cut, args=(connection, acknowledged))
        writer.start()
        with Ending(device, "cfgstored", chance.uniform(0, 2)):
            pass
        # Wine does not always close the connections of a killed process.
        with contextlib.suppress(OSError):
            connection.shutdown(socket.SHUT_RDWR)
        writer.join()
    assert acknowledged, "the store acknowledged no commit before it was ended"
    # The commit in flight may have been saved without its answer.
    assert int(device.store.get(NAME)) - acknowledged[-1] in (0, 1)
    assert "Unable to parse" not in device.log


def end_the_agent(life, chance):
    device = life.device
    life.server.script = lambda action, received: [CONFIRMED]
    with Ending(device, "rmagent_service", chance.uniform(0, 3)) as ending:
        while ending.pending:
            with contextlib.suppress(OSError, AssertionError):
                life.server.command("write_runtime_information", timeout=30)
    wait_until(lambda: discover(device, timeout=5), "the agent to answer a scan again", BOOT_TIMEOUT)
    assert life.server.command("write_runtime_information").response == "OK"


def end_the_boot_service(life, chance):
    device = life.device
    hostcfg = device.double("hostcfg_exe")
    before = len(hostcfg.calls)
    with Ending(device, "bootprepd", chance.uniform(0, 3)):
        response, _ = life.push_settings({LAYOUT: "fr"})
    assert response == "OK"
    # Whatever the ending interrupted, the outside tool's next request has the recorded action applied.
    device.call_pipe("bootprepd", b"254")
    wait_until(lambda: ["keyboard;"] in [call.arguments for call in hostcfg.calls[before:]], "the keyboard applied")
    assert list(device.path("z_cfgstored_path").iterdir()) == []
    assert device.path("bootprepd_running_ini").exists()


def end_the_wlan_service(life, chance):
    device = life.device

    def start_worker():
        return device.call_pipe("Cwifiprofd", b"255\t")

    assert start_worker() == b"0"
    with Ending(device, "wifiprofd", chance.uniform(0, 2), then=start_worker):
        pass
    assert start_worker() == b"0"
    assert device.call_pipe("Cwifiprofd", b"257\t10000\t") == b"0"


def update_with_its_service_ended(life, chance):
    """The update's boots, with the update service ended at a random moment of one of them and its worker started
    again, as the session service does for a service that it finds running."""
    device, chosen = life.device, chance.randrange(3)

    def during(boot):
        if boot != chosen:
            return contextlib.nullcontext()

        def start_worker():
            # Ended in the last restart's grace, once the finish marker was gone: nothing is left that tells the next
            # start of the service that this boot wanted a restart, and the device stays up until somebody restarts
            # it. With the marker still there, the service must finish the boot and restart by itself.
            in_grace = boot == 2 and not any(device.path(key).exists() for key in ("update_ini", "upd_finish_ini"))
            # A last boot that was cut short is finished by the next start, restart and all.
            device.call_pipe("Cpkgservice", b"255\t")
            if boot == 0 and not device.path("update_ini").exists():
                # Ended while the first boot waited for the write filter, before it kept the request: the request is
                # lost with it, and the device would stay up without an update. Its sender asks again.
                lost.append(True)
                print("the first boot lost its request, which is sent again")
                device.call_pipe("pkg-service", life.update_request)
            if in_grace:
                wait_until(lambda: not device.path("fbwf_disabled_ini").exists(), "the filter to be on again")
                print("the last boot was ended in its restart's grace, and the device is restarted")
                device.shut_down()

        if boot > 0:
            return Ending(device, "pkg-service", moment, then=start_worker)
        # The first boot has taken the request once it shows the update's message, then waits ten seconds for the
        # write filter before it keeps the request. The request's call holds the device's probe meanwhile.
        return Ending(device, "pkg-service", moment, then=start_worker, aside=True,
                      after=lambda: device.path("update_message").exists())

    moment, lost = chance.uniform(0, 10 if chosen == 0 else 2), []
    boots = life.update(during)
    if chosen == 0 and moment < 8:
        assert lost, f"the first boot, ended {moment:.2f} s into its wait, had kept its request already"
    assert boots[-1]["markers"] == [] and boots[-1]["filter"][-1] == "enable"
    assert device.path(device.program_files + r"\VEMO Example\hello.txt").exists()
    assert device.registry.get(r"HKLM\SOFTWARE\VEMO\Example", "Version") == 1
    assert "<Name>example</Name>" in device.path("updhistory_log").read_bytes().decode("utf-16")


def test_the_life_goes_on_when_its_services_are_ended(life):
    with random_moments() as chance:
        end_the_store(life, chance)
        end_the_agent(life, chance)
        end_the_boot_service(life, chance)
        end_the_wlan_service(life, chance)
        update_with_its_service_ended(life, chance)
        # Through all of it, the device kept what it was told.
        assert life.device.store.get(LAYOUT) == "fr"
        assert life.inventory()[0] == "OK"


# An update ended at a chosen moment

def test_an_update_ended_between_its_last_deletions_leaves_the_next_one_whole(life):
    """The last boot of an update is ended after it took the request back and before it removed its finish marker,
    as by a power cut there. The next start of the service finishes that boot, up to its restart, which the logon
    waits for; the next update must still fetch its packages."""
    device, held = life.device, []

    def before(boot):
        # While another process holds the finish marker, the last boot can remove the request only.
        if boot == 2:
            generic_read, share_read, open_existing = 0x80000000, 1, 3
            held.append(device.probe.kernel32.CreateFileW(PATHS["upd_finish_ini"], generic_read, share_read, None,
                                                          open_existing, 0, None).pointer)

    def start_worker():
        device.call_pipe("Cpkgservice", b"255\t")

    @contextlib.contextmanager
    def ended_between_deletions():
        device.wait_for_log("Error: cannot remove the update request")
        device.probe.kernel32.CloseHandle(held.pop())
        with Ending(device, "pkg-service", 0, then=start_worker):
            yield

    boots = life.update(lambda boot: ended_between_deletions() if boot == 2 else contextlib.nullcontext(), before)
    assert len(boots) == 3 and boots[-1]["markers"] == [] and boots[-1]["filter"][-1] == "enable"

    fetch = device.double("pkg-fetch_exe", exit_code=[1, 1])
    boots = life.update()
    assert [call.arguments[:-1] for call in fetch.calls] == [["-c"], []]
    assert len(boots) == 3 and boots[-1]["markers"] == []


# A write filter that cannot be switched off

def start_update_worker(device):
    device.service("pkg-service").wait_for("running", BOOT_TIMEOUT)
    assert device.call_pipe("Cpkgservice", b"255\t") == b"0"


def request_pipe_served(device):
    return device.probe.kernel32.WaitNamedPipeW(r"\\.\pipe\pkg-service", 0)


def assert_taken_back(device, write_filter, fetch):
    """The update was taken back: nothing ran, the filter stays on, and the device serves the next request."""
    wait_until(lambda: request_pipe_served(device), "the worker to wait for the next request")
    assert "Error: C: is still protected by the write filter; the update is taken back" in device.log
    for key in ("update_ini", "update_message", "fbwf_disabled_ini", "upd_finish_ini"):
        assert not device.path(key).exists(), key
    assert write_filter.on_at_next_boot and fetch.calls == [] and not device.went_down


def test_an_update_that_cannot_switch_the_filter_off_is_taken_back(life):
    """Installed into the filter's overlay, the update would be lost, and the request that only the overlay lost
    would run it again at every boot, restart after restart."""
    device = life.device
    write_filter, fetch = WriteFilter(device, on=True), device.double("pkg-fetch_exe", exit_code=1)
    write_filter.fail_with(5, switch="disable")
    start_update_worker(device)
    device.call_pipe("pkg-service", b"http://192.0.2.1/updates\0")
    device.wait_until_down(UPDATE_BOOT_TIMEOUT)
    assert "Error: cannot disable FBWF protection" in device.log

    device.restart()
    start_update_worker(device)
    assert_taken_back(device, write_filter, fetch)
    # The next boot is a plain one.
    device.restart()
    start_update_worker(device)
    wait_until(lambda: request_pipe_served(device), "the worker to wait for a request")
    assert fetch.calls == [] and not device.went_down


def test_a_service_ended_while_it_switches_the_filter_off_leaves_it_on(life):
    """Ended in the middle of switching the filter off, the service has already noted that the filter is to be
    switched on again; its next start finds C: protected, and takes the request back."""
    device = life.device
    write_filter, fetch = WriteFilter(device, on=True), device.double("pkg-fetch_exe", exit_code=1)
    write_filter.hold()
    start_update_worker(device)
    # The service answers the request only once it is taken, after the switch that is held: it goes through a probe
    # of its own, so that the device's probe stays free for the rest.
    request = (Probe(device), "pkg-service", b"http://192.0.2.1/updates\0")
    threading.Thread(target=system.call_pipe, args=request, daemon=True).start()
    wait_until(lambda: write_filter.switches == ["disable"], "the filter to be switched off", 60)
    device.service("pkg-service").kill()
    assert device.path("fbwf_disabled_ini").read_text() == 'wf="1"\n'
    write_filter.hold(False)

    device.service("pkg-service").start()
    start_update_worker(device)
    assert_taken_back(device, write_filter, fetch)
    assert write_filter.switches == ["disable", "enable"]


# The server gone

def test_the_agent_reports_a_server_that_is_gone_and_serves_it_again(life):
    device = life.device
    life.server.close()
    assert life.server.command("write_system_information").response == UNREACHABLE
    assert life.server.command("get_settings_from_db").response == UNREACHABLE
    assert UNREACHABLE in device.log
    assert device.run("fleet_cli", "krt_available").returncode == 1
    # The device is still there for a server that looks for it.
    assert discover(device)

    assert life.register() == "OK"
    assert life.inventory()[0] == "OK"
    assert life.push_settings({LAYOUT: "de"})[0] == "OK"


# An unwritable data drive

class DataDrive:
    """Drive D: as this test's processes see it: mounted read-only, or a small memory disk that is full."""

    def __init__(self, device, how):
        self.root, self.how = device.path("D:\\"), how
        self._filler = None

    def __enter__(self):
        if self.how == "read-only":
            subprocess.run(["mount", "--bind", "-o", "ro", self.root, self.root], check=True)
            return self
        kept = self.root.with_name("drive_d.kept")
        shutil.copytree(self.root, kept, symlinks=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", self.root], check=True)
        shutil.copytree(kept, self.root, symlinks=True, dirs_exist_ok=True)
        shutil.rmtree(kept)
        self._filler = self.root / "filler"
        filler = os.open(self._filler, os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, bytes(4096)):
                pass
        except OSError as error:
            assert error.errno == errno.ENOSPC
        finally:
            os.close(filler)
        return self

    def __exit__(self, *_):
        subprocess.run(["umount", self.root], check=True)

    def leave_room(self, size):
        """A full drive gets this many bytes free, so that a larger write fails half-way."""
        if self._filler:
            os.truncate(self._filler, max(0, self._filler.stat().st_size - size))


def update_source(folder, target, content):
    """A source whose one package fetches a file into the target."""
    package_folder = package(folder / "big", "big", script=f'''
        PKG:get("files/big.bin", [[{target}]], "{hashlib.md5(content).hexdigest()}", {len(content)})
    ''')
    (package_folder / "files").mkdir()
    (package_folder / "files/big.bin").write_bytes(content)
    catalog(folder, "big")
    return folder


@pytest.mark.parametrize("how", ["read-only", "full"])
def test_an_unwritable_data_drive_refuses_what_it_cannot_keep(life, tmp_path, how):
    device = life.device
    target, good = r"D:\data\welcome.bin", os.urandom(100_000)
    assert life.push_settings({LAYOUT: "de"})[0] == "OK"
    assert life.push_file("welcome.bin", good, target) == "OK"
    profiles = {key: device.path(key).read_bytes() for key in ("setup_ini", "group_ini")}
    newer = os.urandom(1_000_000)
    source = update_source(tmp_path / "updates", target, newer)

    with DataDrive(device, how) as drive:
        # A commit through the agent, and one of a local client: neither is acknowledged.
        life.server.script = lambda action, received: [CONFIRMED, settings_reply({LAYOUT: "fr"})]
        assert life.server.command("get_settings_from_db").response.startswith("ERROR:")
        with connect(READ_WRITE) as connection, connection.makefile("rb") as replies:
            connection.sendall(b"tran start\n")
            transaction = re.fullmatch(rb"ACK <Transaction ID: (\w+)>\n", replies.readline())[1]
            connection.sendall(b"set %s <refused> %s\ntran commit %s\n" % (NAME.encode(), transaction, transaction))
            assert replies.readline().startswith(b"ACK")
            assert replies.readline() == b"NAK <Cannot write local profile>\n"
        assert "Error: Cannot write" in device.log
        assert {key: device.path(key).read_bytes() for key in profiles} == profiles

        # Downloads over the good file, by the transfer tool and by an update script, fail half-way and say so.
        drive.leave_room(200_000)
        response = life.push_file("welcome.bin", newer, target, checksum_md5=hashlib.md5(newer).hexdigest())
        assert response == "ERROR: Download command failed with error code 1"
        assert "Error: File transfer failed" in device.log
        with HttpServer(source) as web:
            fetch = device.run("pkg-fetch", web.url(""))
        assert fetch.returncode == 2
        assert "Cannot get file" in device.path("error_log").read_text(errors="replace")
        assert device.path(target).read_bytes() == good
        assert not [entry.name for entry in device.path(r"D:\data").iterdir() if entry.name.endswith("~")]

    # With the drive back, the store has lost nothing that it acknowledged, and saves again.
    device.service("cfgstored").kill()
    device.service("cfgstored").start()
    assert device.store.get(LAYOUT) == "de"
    device.store.set({NAME: "kept"})
    assert "kept" in device.path("setup_ini").read_text()
