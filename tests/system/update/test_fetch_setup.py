"""Update scripts and the setup store: reading and changing settings, and merging new definitions."""
import pytest

from harness.servers import DEVICE, HttpServer
from test_fetch import fetch, package, said

pytestmark = pytest.mark.device(services=["cfgstored"])

FRAGMENT = """
<updtest>
	<count> value=<12x> type=<integer> </count>
	<huge> value=<4294967296> type=<integer> </huge>
	<switch> value=<Enabled> type=<bool> </switch>
	<word> value=<off> type=<bool> range=<[on][off]> </word>
	<fixed> value=<1> type=<string> runtime=<false> </fixed>
	<entry%> <label> value=<> type=<string> </label> </entry%>
</updtest>
"""


def test_settings_and_merged_definitions(device, tmp_path):
    device.write(r"C:\fragment.def", FRAGMENT)
    device.write(r"C:\broken.def", "<updtest2> <a> value=<1> </b>\n")
    definitions = device.path("setup_def")
    with HttpServer(tmp_path, address=DEVICE) as source:
        package(tmp_path / "merge", "merge", 1, r"""
            assert(setup.merge("C:\\broken.def") == true)
            assert(setup.merge("C:\\fragment.def") == false)
        """)
        before = definitions.read_bytes()
        result = fetch(device, source.url("merge"))
        assert result.returncode == 1, said(result)
        assert definitions.read_bytes().count(b"<updtest>") == 1 and b"updtest2" not in definitions.read_bytes()
        assert len(definitions.read_bytes()) > len(before)
        assert device.store.get("updtest.switch") == "Enabled"

        package(tmp_path / "values", "values", 1, r"""
            assert(setup.get("updtest.count") == 12)
            assert(setup.get("updtest.huge") == "4294967296")
            assert(setup.get("updtest.switch") == true and setup.get("updtest.word") == false)
            assert(setup.set("updtest.word", "on") == false and setup.get("updtest.word") == false)
            luna.protect(true)
            assert(setup.set("updtest.fixed", "2") == true and luna.errno() == 1003)
            assert(setup.get("updtest.none") == nil and luna.errno() == 1168)
            luna.protect(false)
            assert(setup.numinstances("updtest.entry%") == 0)
            assert(setup.newinstance("updtest.entry%") == 0 and setup.numinstances("updtest.entry%") == 1)
            assert(setup.set("updtest.entry0.label", "first") == false)
            assert(setup.delinstance("updtest.entry0") == false and setup.numinstances("updtest.entry%") == 0)
            local ok, message = pcall(setup.get, "updtest.none")
            assert(not ok and message:find("Cannot get the value from the setup: Parameter not found"), message)
        """)
        result = fetch(device, source.url("values"))
        assert result.returncode == 1, said(result)
    assert device.store.get("updtest.word") == "on"


def test_a_failed_merge_leaves_the_definitions_and_starts_the_store_again(device, tmp_path):
    device.write(r"C:\broken.def", "<updtest2> <a> value=<1> </b>\n")
    definitions = device.path("setup_def").read_bytes()
    with HttpServer(tmp_path, address=DEVICE) as source:
        package(tmp_path / "absent", "absent", 1, r"""
            assert(setup.merge("C:\\absent.def") == true and setup.merge("C:\\broken.def") == true)
        """)
        assert fetch(device, source.url("absent")).returncode == 1
    assert device.path("setup_def").read_bytes() == definitions
    assert device.store.get("userinterface.language") is not None
