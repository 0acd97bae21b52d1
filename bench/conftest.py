"""The `figure` fixture, and the table of all figures at the end of a run, each with the build that it is of."""
import pytest

from harness.layout import ARCH

_rows = []


@pytest.fixture
def figure():
    """figure(what, value, at_most= or at_least=, unit=, detail=). A missed goal fails the benchmark at its end."""
    missed = []

    def note(what, value, at_most=None, at_least=None, unit="x", detail=""):
        met = value <= at_most if at_least is None else value >= at_least
        goal = f"<= {at_most:g}" if at_least is None else f">= {at_least:g}"
        _rows.append((what, ARCH, f"{value:.2f} {unit}", f"{goal} {unit}", "met" if met else "MISSED", detail))
        if not met:
            missed.append(what)

    yield note
    assert not missed, f"goals missed: {missed}"


def pytest_terminal_summary(terminalreporter):
    rows = [("figure", "build", "measured", "goal", "", ""), *_rows]
    widths = [max(map(len, column)) for column in zip(*rows)]
    terminalreporter.section("figures")
    for row in rows:
        terminalreporter.line("  ".join(map(str.ljust, row, widths)).rstrip())
