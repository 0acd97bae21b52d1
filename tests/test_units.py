"""Runs each GoogleTest program that the build declares, in a device of its own."""
import pytest

from harness.layout import BUILD, PROGRAM_BITS

LINES = [line.split(";") for line in (BUILD / "unit-tests.txt").read_text().splitlines()]
PROGRAMS = {name: list(filter(None, services)) for name, _, *services in LINES}
# Programs that test what depends on the width: beside the 32-bit delivery they are built in 64 bits too.
COMPANIONS = [name for name, companion, *_ in LINES if companion == "TRUE"]
# Programs of ours that a unit test's code runs, and whose files the test writes itself.
DOUBLES = {"agent_facts_test": ["edidread_exe"]}
# The widths of the hosts that a companion runs in: its 64-bit build needs a 64-bit Windows.
HOSTS = [pytest.param(bits, id=f"host{bits}", marks=[pytest.mark.win64] if bits == 64 else [])
         for bits in sorted({PROGRAM_BITS, 64})]


def run(device, program, name):
    for double in DOUBLES.get(name, []):
        device.double(double)
    result = device.run(program, "--gtest_brief=1", timeout=240)
    print(result.stdout, result.stderr)
    assert result.returncode == 0
    assert "[  PASSED  ]" in result.stdout and "[  PASSED  ] 0 tests" not in result.stdout


@pytest.mark.parametrize("program", [name for name in PROGRAMS if name not in COMPANIONS])
def test_unit(make_device, program):
    run(make_device(services=PROGRAMS[program]), program, program)


@pytest.mark.widths
@pytest.mark.parametrize("program", COMPANIONS)
@pytest.mark.parametrize("host_bits", HOSTS)
def test_unit_of_each_width(make_device, windows_bits, program, host_bits):
    device = make_device(services=PROGRAMS[program])
    run(device, device.program_64(program) if host_bits == 64 else program, program)
