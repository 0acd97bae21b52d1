"""Runs each GoogleTest program that the build declares, in a device of its own."""
import pytest

from harness.layout import BUILD

PROGRAMS = {name: list(filter(None, services))
            for name, *services in (line.split(";") for line in (BUILD / "unit-tests.txt").read_text().splitlines())}
# Programs of ours that a unit test's code runs, and whose files the test writes itself.
DOUBLES = {"agent_facts_test": ["edidread_exe"]}


@pytest.mark.parametrize("program", PROGRAMS)
def test_unit(make_device, program):
    device = make_device(services=PROGRAMS[program])
    for double in DOUBLES.get(program, []):
        device.double(double)
    result = device.run(program, "--gtest_brief=1", timeout=240)
    print(result.stdout, result.stderr)
    assert result.returncode == 0
    assert "[  PASSED  ]" in result.stdout and "[  PASSED  ] 0 tests" not in result.stdout
