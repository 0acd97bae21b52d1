"""While a viewer is connected, ShadowNotice asks the store about a hundred times a second."""
import time

from measure import handle_count, memory_mb

PROGRAMS = ("ShadowNotice", "cfgstored")
WARM_UP_SECONDS, MEASURED_SECONDS = 5, 60


def bench_a_minute_of_shadowing(device, figure):
    def usage(program):
        # The least of several, since a session may be open at the moment.
        return memory_mb(device, program), min(handle_count(device, program) for _ in range(20))

    device.registry.set(r"HKLM\SYSTEM\VEMO", "tvnserver_connected", 1)
    device.start("ShadowNotice")
    device.desktop.window("QTTest")
    time.sleep(WARM_UP_SECONDS)
    before = {program: usage(program) for program in PROGRAMS}
    time.sleep(MEASURED_SECONDS)
    for program, (memory, handles) in before.items():
        memory_after, handles_after = usage(program)
        figure(f"{program}: memory after a minute of shadowing", memory_after / memory, at_most=1.1,
               detail=f"{memory:.1f} MB to {memory_after:.1f} MB")
        figure(f"{program}: handles gained in that minute", handles_after - handles, at_most=4, unit="handles")
