"""The agent's fixtures: a device whose agent serves, and a stand-in management server for it. A file whose agent
must not ask its user first gives `agent` a meaning of its own."""
import pytest

from harness.management_server import ManagementServer, wait_for_agent


@pytest.fixture
def agent(device):
    return wait_for_agent(device)


@pytest.fixture
def server(agent):
    with ManagementServer(agent) as server:
        yield server
