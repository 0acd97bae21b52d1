"""The management agent against the least that any agent would have to do."""
import contextlib
import random
import socket
import threading
import time
from pathlib import Path

import pytest

from harness import wait_until
from harness.management_server import ManagementServer, discover, tree, wait_for_agent
from harness.network import ADDRESS, NEIGHBOUR
from harness.store import READ_WRITE, connect
from measure import handle_count, medians, memory_mb

pytestmark = pytest.mark.device(services=["cfgstored", "rmagent_service"], boot=False)

FLOOR = 30100


def definition(parameters, siblings=100):
    members = "".join(f"<parameter{number}>value=<default>type=<string></parameter{number}>\n"
                      for number in range(siblings))
    classes = "".join(f"<class{number}>{members}</class{number}>\n" for number in range(parameters // siblings))
    return f"<area>{classes}</area>"


def boot(device, parameters=100):
    device.write("setup_def", definition(parameters))
    device.boot()
    return wait_for_agent(device)


def floor_started(device):
    try:
        floor_round(device)
        return True
    except ConnectionRefusedError:
        return False


def floor_round(device):
    with device.network.as_neighbour():
        connection = socket.create_connection((ADDRESS, FLOOR), timeout=60)
    with connection:
        raw = b""
        while data := connection.recv(4096):
            raw += data
    assert b"value=<OK>" in raw


def bench_command_with_its_leg(device, figure):
    agent = boot(device)
    # A registered device knows its management interface, and looks for it no more.
    for view in (32, 64):
        agent.registry.set(r"HKLM\SOFTWARE\VEMO\AGENT\NETWORK", "localdevice", "02005E10000A", view)
    with ManagementServer(agent) as server:
        agent.start("agent_floor", "leg", FLOOR, NEIGHBOUR)
        wait_until(lambda: floor_started(agent), "the floor to listen")
        ours, floor = medians(lambda: server.command("write_runtime_information"), lambda: floor_round(agent),
                              rounds=21)
    figure("command with its TLS leg", ours / floor, at_most=1.5,
           detail=f"{ours * 1e3:.0f} ms, a process start and a handshake {floor * 1e3:.0f} ms")


def settings_for(parameters, value):
    members = "".join(f"<parameter{number}>value=<{value}></parameter{number}>" for number in range(100))
    return "".join(f"<class{number}>{members}</class{number}>" for number in range(parameters // 100))


def bare_requests(parameters, value):
    """What a merge asks of the store: the device's tree, a request for each setting, the commit."""
    with connect(READ_WRITE) as store:
        def ask(request):
            store.sendall(request.encode() + b"\n")
            reply = b""
            while not reply.endswith(b"\n"):
                reply += store.recv(65536)
            return reply
        transaction = ask("tran start").split()[-1].rstrip(b">").decode()
        store.sendall(b"shortvlist\n")
        settings = b""
        while not settings.rstrip().endswith(b"</vlist>"):
            settings += store.recv(1 << 20)
        for number in range(parameters):
            ask(f"set area.class{number // 100}.parameter{number % 100} <{value}> {transaction}")
        assert ask(f"tran commit {transaction}").startswith(b"ACK")


def time_merges(agent, parameters):
    """The median times of a merge that changes every setting, and of the same store requests sent bare."""
    with ManagementServer(agent) as server:
        rounds = iter(range(10**6))

        def merge():
            settings = f"<area>{settings_for(parameters, f'merged{next(rounds)}')}</area>"
            server.script = lambda action, received: [
                tree({"connectionstate.response": "OK", "connectionstate.firmwareinfo": "registered"}),
                f"<commandreply><vlist>{settings}</vlist>{tree({'response': 'OK'})}</commandreply>"]
            assert server.command("get_settings_from_db").response == "OK"

        bare_round = iter(range(10**6))
        return medians(merge, lambda: bare_requests(parameters, f"bare{next(bare_round)}"), rounds=5)


def bench_merge(make_device, figure):
    small, large = 1000, 10_000
    (ours_small, _), (ours, floor) = (
        time_merges(boot(make_device(services=["cfgstored", "rmagent_service"], boot=False), size), size)
        for size in (small, large))
    figure(f"merge of {large} settings", ours / floor, at_most=2,
           detail=f"{ours * 1e3:.0f} ms, the same requests bare {floor * 1e3:.0f} ms")
    figure(f"merge time from {small} to {large} settings", ours / ours_small, at_most=large / small * 1.2,
           detail=f"{ours_small * 1e3:.0f} ms to {ours * 1e3:.0f} ms")


def bench_idle_service(device, figure):
    agent = boot(device)
    agent.start("agent_floor", "idle")
    server = ManagementServer(agent, trust=False)

    def connections(count, clients=10):
        def run(share):
            for _ in range(share):
                assert server.command("update_firmware").response == "Warning: Command not supported"
        threads = [threading.Thread(target=run, args=(count // clients,)) for _ in range(clients)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert discover(agent) is not None

    connections(50)
    memory, handles = memory_mb(agent, "fleet_agent"), handle_count(agent, "fleet_agent")
    figure("idle agent service above an empty program", memory - memory_mb(agent, "agent_floor"), at_most=10,
           unit="MB", detail=f"{memory:.1f} MB")
    connections(1000)
    memory_after, handles_after = memory_mb(agent, "fleet_agent"), handle_count(agent, "fleet_agent")
    figure("agent service memory after 1,000 connections", memory_after / memory, at_most=1.1,
           detail=f"{memory:.1f} MB to {memory_after:.1f} MB")
    figure("agent service handles gained over 1,000 connections", handles_after - handles, at_most=4, unit="handles")


def bench_hostile_peers(device, figure):
    agent = boot(device)
    server = ManagementServer(agent, trust=False)
    for _ in range(10):
        assert server.command("update_firmware").response == "Warning: Command not supported"
    memory = memory_mb(agent, "fleet_agent")
    texts = [b"<" * 100_000, random.Random(3).randbytes(100_000)]
    peak, watching = [0], threading.Event()

    def watch():
        while not watching.is_set():
            peak[0] = max(peak[0], len(agent.processes("fleet_worker")))

    def hang_up_after(text):
        with server.connect() as connection:
            assert connection.recv(4096).startswith(b"<connectionstate>")
            with contextlib.suppress(OSError):
                connection.sendall(text)

    def peers(number):
        for round in range(10):
            hang_up_after(texts[(number + round) % len(texts)])

    watcher = threading.Thread(target=watch)
    watcher.start()
    clients = [threading.Thread(target=peers, args=(number,)) for number in range(10)]
    for client in clients:
        client.start()
    for client in clients:
        client.join()
    try:
        wait_until(lambda: not agent.processes("fleet_worker"), "the workers to end", timeout=120)
    finally:
        watching.set()
        watcher.join()
    assert server.command("update_firmware").response == "Warning: Command not supported"
    memory_after = memory_mb(agent, "fleet_agent")
    figure("busy workers at the peak of 100 hostile peers, 10 at a time", peak[0], at_most=10, unit="workers")
    figure("agent service memory after 100 hostile peers", memory_after / memory, at_most=1.1,
           detail=f"{memory:.1f} MB to {memory_after:.1f} MB")


def worker_ids(device):
    """The workers' processes, found in the host's process table, which is quicker to read than the device's."""
    def is_worker(number):
        with contextlib.suppress(OSError):
            first = Path(f"/proc/{number}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
            return first.strip('"').lower().endswith("\\fleet_worker.exe")
        return False
    return [number for number in device.network.process_ids() if is_worker(number)]


def running_workers(device):
    return len(worker_ids(device))


def resident_mb(number):
    with contextlib.suppress(OSError):
        status = dict(line.split(":", 1) for line in Path(f"/proc/{number}/status").read_text().splitlines())
        return int(status["VmRSS"].split()[0]) / 1024
    return 0


def bench_flood_of_distinct_names(device, figure):
    agent = boot(device)
    server = ManagementServer(agent, trust=False)
    flood = b"<command>" + b"".join(b"a%07d=<>" % number for number in range(270_000))

    def flood_once():
        with server.connect() as connection:
            assert connection.recv(4096).startswith(b"<connectionstate>")
            start = time.perf_counter()
            with contextlib.suppress(OSError):  # the worker hangs up once it has seen enough
                connection.sendall(flood)
        wait_until(lambda: not running_workers(agent), "the worker to end", timeout=120)
        return time.perf_counter() - start

    seconds = sorted(flood_once() for _ in range(5))[2]
    figure(f"a worker from a flood of {len(flood) / 1e6:.1f} MB of distinct names to its end", seconds, at_most=1,
           unit="s")


def bench_silent_peers(device, figure):
    agent = boot(device)
    peak, watching = [0], threading.Event()

    def watch():
        while not watching.is_set():
            peak[0] = max(peak[0], running_workers(agent))

    watcher = threading.Thread(target=watch)
    watcher.start()
    with agent.network.as_neighbour():
        silent = [socket.create_connection((ADDRESS, 30005), timeout=60) for _ in range(100)]
    try:
        # The service has started all that it will start once it says that they are busy.
        agent.wait_for_log("All workers busy")
        wait_until(lambda: running_workers(agent) >= 16, "the workers to start")
        memory = sum(map(resident_mb, worker_ids(agent)))
    finally:
        for peer in silent:
            peer.close()
    try:
        wait_until(lambda: not running_workers(agent), "the workers to end", timeout=300)
    finally:
        watching.set()
        watcher.join()
    figure("workers at the peak of 100 silent peers", peak[0], at_most=16, unit="workers",
           detail=f"{memory:.0f} MB resident in all")
    assert ManagementServer(agent, trust=False).command("update_firmware").response == "Warning: Command not supported"

