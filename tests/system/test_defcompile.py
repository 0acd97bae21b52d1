"""The definition compiler, and the shipped definitions through it."""
import re

import pytest

from harness import ROOT

pytestmark = pytest.mark.device(services=[])

SOURCE, OUTPUT = r"C:\in.def", r"C:\out.def"


def test_the_three_outputs(device):
    device.write(SOURCE, """# <not a class>
        <A> system_setting=<yes> node_action=<act>
            <d%> <ip> value=<1\n2> </ip> <key> bkonly=<1> runtime=<no> </key> </d%>
            <d7> <key> </key> bkonly=<0> </d7>
        </a>
        <b> range=<!any [x] or [y]> range[de_DE]=<[1], [2]> </b>""")

    def compiled(*option):
        assert device.run("defcompile", SOURCE, OUTPUT, *option).returncode == 0
        return device.path(OUTPUT).read_bytes().decode()

    full = compiled()
    assert full.startswith("<b>\r\n\trange=<!any [x] or [y]>\r\n\trange[de_de]=<[1], [2]>\r\n</b>\r\n<a>\r\n\t<d0>\r\n")
    assert re.sub(r"\t|\r\n", "", full.partition("</b>")[2]) == (
        "<a><d0><key></key>bkonly=<0></d0><d%><key>bkonly=<1>runtime=<no></key><ip>value=<1\n2></ip></d%>"
        "node_action=<act>system_setting=<yes></a>")
    assert re.sub(r"\t|\r\n", "", compiled("--bkbuild").partition("</b>")[2]) == (
        "<a><d0></d0><d%><ip>value=<1\n2></ip></d%>node_action=<act>system_setting=<yes></a>")
    assert compiled("--listsystemsettings") == "a.d%.ip\r\n"


def test_a_faulty_definition_is_reported_and_leaves_no_output(device):
    for definition, complaint in [
        ("<a>\nb=<<c>", "Error: Nested < in line 2"),
        ("<a>>", "Error: Unexpected > in line 1"),
        ("<a>b[=<1>", "Error unmatched [ in line 1"),
        ("<a></a>x", "Out of boundary data in line 1. Openclass=0, c=x"),
        ("<a>b=c", "Missing < after = in line 1"),
        ("<a", "Preparser: Parse error"),
        ("<a></b>", "line 1: expected: </a>.\nParser: Parse error"),
        ("<a>" * 1_000_000, "\nParser: Parse error"),
        ("<a><b>range=<[a][b]>range[de]=<[x]></b></a>", "(has 1 and should have 2):a.b\nrange=<[a][b]>\nrange[de]=<[x]>\n\n"),
        ("<a>range=<ab[a]></a>", "(out of band characters) at position 0 detected in range of a\n"),
        ("<a>range=<[a]]></a>", "Syntax error at position 3 in range of a\n"),
        ("<a>range=<[a></a>", "Unterminated range item in range of a\n"),
    ]:
        device.write(SOURCE, definition)
        output = device.write(OUTPUT, "from an earlier run")
        result = device.run("defcompile", SOURCE, OUTPUT)
        assert result.returncode == 1 and complaint in result.stderr and not output.exists(), definition[:50]


def test_arguments(device):
    source = device.write(SOURCE, "<a></b>")
    assert device.run("defcompile", SOURCE, "c:/VEMO/../IN.def").returncode == 1
    assert source.read_text() == "<a></b>"

    device.write(SOURCE, "<a></a>")
    for arguments, code in [([], 1), ([OUTPUT, "--BKBUILD"], 255), ([r"C:\none\out.def"], 1), ([SOURCE], 0)]:
        assert device.run("defcompile", SOURCE, *arguments).returncode == code, arguments
    assert source.read_bytes() == b"<a>\r\n</a>\r\n"


def test_the_shipped_settings_compile_and_define_nothing_twice(device):
    result = device.run("defcompile", r"C:\VEMO\etc\setup.def", OUTPUT)
    assert result.returncode == 0 and "Warning" not in result.stderr, result.stderr

    entries = {}
    for fragment in (ROOT / "device/settings").glob("*.def"):
        path = []
        for entry, closes, name in re.findall(r"#.*|([^\s<>=]+)=<[^>]*>|<(/?)([^>]+)>", fragment.read_text()):
            if entry:
                key = ".".join([*path, entry]).lower()
                assert key not in entries, f"{key} is in {entries[key]} and in {fragment.name}"
                entries[key] = fragment.name
            elif name:
                path = path[:-1] if closes else [*path, name]
        assert not path, f"{fragment.name} leaves {path} open"
    assert not [key for key in entries if key.endswith(".type") and key[:-4] + "value" not in entries]
