"""The setup store against the least that any store would have to do."""
import os
import socket
import statistics
import threading

import pytest

from harness.store import READ_ONLY, READ_WRITE, connect
from measure import handle_count, medians, memory_mb, timed

pytestmark = pytest.mark.device(services=[])

FLOOR = 7100


def definition(parameters, siblings=100):
    members = "".join(f"<parameter{number}>value=<default>type=<string>displayname[en_us]=<What this setting is for>"
                      f"</parameter{number}>\n" for number in range(siblings))
    classes = "".join(f"<class{number}>{members}</class{number}>\n" for number in range(parameters // siblings))
    return f"<area>node_action=<apply>{classes}</area>"


def start_store(device, parameters, siblings=100):
    device.write("setup_def", definition(parameters, siblings))
    device.service("cfgstored").start()


def ask(connection, request, end=b"\n"):
    connection.sendall(request)
    pieces = [connection.recv(1 << 20)]
    while not b"".join(pieces[-2:]).endswith(end):
        pieces.append(connection.recv(1 << 20))
        assert pieces[-1]
    return pieces[0]


@pytest.mark.parametrize("parameters, siblings", [(1000, 100), (100_000, 100), (100_000, 10_000)])
def bench_store_get(device, figure, parameters, siblings):
    start_store(device, parameters, siblings)
    device.start("store_floor", FLOOR)
    requests = [b"get area.class%d.parameter%d\n" % (number % (parameters // siblings), number * 37 % siblings)
                for number in range(100)]
    # Each pair of connections is a new pair of threads and sockets, which the system places on its processors better
    # or worse than the last: one pair alone lies anywhere within about a fifth either side. The middle of many
    # pairs speaks for them.
    pairs = []
    for _ in range(15):
        with connect(READ_ONLY) as store, connect(FLOOR) as echo:
            assert ask(store, requests[-1]) == b"ACK <default>\n"
            pairs.append(medians(*(lambda peer=peer: [ask(peer, request) for request in requests]
                                   for peer in (store, echo)), rounds=31))
    ours, floor = sorted(pairs, key=lambda pair: pair[0] / pair[1])[len(pairs) // 2]
    figure(f"get, {parameters} parameters, {siblings} siblings", ours / floor, at_most=1.1,
           detail=f"{ours * 1e4:.0f} us, echo {floor * 1e4:.0f} us")


def bench_store_readers_beside_an_idle_writer(device, figure):
    start_store(device, 1000)
    # As many as the read-only port's backlog holds: beyond it a connection's first packet is dropped and sent
    # again a second later, whichever side of the comparison it falls in.
    readers = 10

    def read_all():
        answers = []

        def read():
            with connect(READ_ONLY) as store:
                answers.append(ask(store, b"get area.class0.parameter0\n"))

        threads = [threading.Thread(target=read) for _ in range(readers)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert answers == [b"ACK <default>\n"] * readers

    # The two take turns, so that a busy moment of the machine costs them both alike.
    times = []
    for _ in range(9):
        with connect(READ_WRITE) as writer:
            writer.sendall(b"get area.class0.param")  # half a request, and then nothing until the readers are done
            beside = timed(read_all)
            assert ask(writer, b"eter0\n") == b"ACK <default>\n"
        times.append((beside, timed(read_all)))
    beside, alone = (statistics.median(column) for column in zip(*times))
    figure(f"{readers} readers beside an idle writer, against none", beside / alone, at_most=1.2,
           detail=f"{beside * 1e3:.0f} ms, alone {alone * 1e3:.0f} ms")


def bench_store_commit(device, figure):
    changed = "".join(f"<class{number}>parameter0=<changed></class{number}>" for number in range(100))
    for profile in ("setup_ini", "group_ini"):
        device.write(profile, f"<area>{changed}</area>")
    start_store(device, 10_000)

    with connect(READ_WRITE) as store:
        def prepare_and_time_commit():
            transaction = ask(store, b"tran start\n").split()[-1].rstrip(b">")
            ask(store, b"set area.class5.parameter5 <%b> %b\n" % (transaction, transaction))
            replies = []
            seconds = timed(lambda: replies.append(ask(store, b"tran commit %b\n" % transaction)))
            assert replies[0].startswith(b"ACK")
            return seconds

        prepare_and_time_commit()
        device.start("store_floor", FLOOR, r"Z:\cfgstored\1", r"D:\data\setup.ini", r"D:\data\group.ini")
        with connect(FLOOR) as bare:
            times = [(prepare_and_time_commit(), timed(lambda: ask(bare, b"\n"))) for _ in range(301)]
    ours, floor = (sorted(column)[len(column) // 2] for column in zip(*times))
    figure("commit of one value, 10000 parameters", ours / floor, at_most=2,
           detail=f"{ours * 1e3:.2f} ms, bare files {floor * 1e3:.2f} ms")


def bench_store_growth(device, figure):
    sizes = (10_000, 100_000)
    for size in sizes:
        device.write(rf"C:\{size}.def", definition(size))

    # Outside the service manager the daemon loads its tree and ends, but only after seconds spent idle, waiting to be
    # called as a service. That wait would hide the load, so the processor time is what counts.
    def load(size):
        program = device.spawn("cfgstored", "-cfgstoredef", rf"C:\{size}.def")
        _, status, usage = os.wait4(program.pid, 0)
        program.returncode = os.waitstatus_to_exitcode(status)
        assert program.returncode == 1
        return usage.ru_utime + usage.ru_stime

    rounds = [[load(size) for size in sizes] for _ in range(9)]
    small, large = (statistics.median(column) for column in zip(*rounds))
    figure("start-up, ten times the tree", large / small, at_most=12,
           detail=f"{small:.3f} s, {large:.3f} s of processor time")

    times = []
    for size in sizes:
        start_store(device, size)
        with connect(READ_ONLY) as store:
            times += medians(lambda: ask(store, b"shortvlist\n", b"</vlist>\n"), rounds=31)
        device.service("cfgstored").kill()
    figure("shortvlist, ten times the tree", times[1] / times[0], at_most=12,
           detail=f"{times[0] * 1e3:.1f} ms, {times[1] * 1e3:.1f} ms")


def bench_store_memory(device, figure):
    def visit(count):
        for number in range(count):
            with connect((READ_WRITE, READ_ONLY)[number % 2]) as store:
                ask(store, b"get area.class0.parameter0\n")
                store.shutdown(socket.SHUT_WR)
                assert store.recv(1) == b""
        return memory_mb(device, "cfgstored"), handle_count(device, "cfgstored")

    device.start("store_floor", FLOOR)
    connect(FLOOR).close()
    start_store(device, 10_000)
    memory, handles = visit(501)
    figure("memory above an empty server, 10000 parameters", memory - memory_mb(device, "store_floor"), at_most=10,
           unit="MB")
    later_memory, later_handles = visit(10_001)
    # A leak of 16 bytes a connection would exceed this allowance for the heap's own unrest.
    figure("memory growth over 10000 connections", later_memory - memory, at_most=0.15, unit="MB")
    figure("handle growth over 10000 connections", later_handles - handles, at_most=0, unit="handles")
