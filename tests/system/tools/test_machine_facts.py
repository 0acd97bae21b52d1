"""MachineFacts against the real WMI."""
import re

import pytest

from harness import wmi

pytestmark = pytest.mark.device(services=[])

NO_UPDATES = ["<Partialupdates>", "</Partialupdates>", "<PartialUpdateCount>0</PartialUpdateCount>"]


def report(device):
    """The lines up to the installed updates, and those of the installed updates."""
    *lines, last, rest = device.path("machinefacts_ini").read_bytes().decode("cp1252").split("\r\n")
    assert (lines[0], last, rest) == ("<System>", "</System>", "")
    updates = lines.index("<Partialupdates>")
    return lines[1:updates], lines[updates:]


def test_reports_the_machine_and_its_update_history(device):
    history = ["<UpdEntry>", "\t<Name>Büro & <Co></Name>", "\t<ScriptDigest>00</ScriptDigest>",
               "\t<InstalledOn>2026-01-02 03:04</InstalledOn>", "</UpdEntry>", " <UpdEntry>",
               "<Version>1.0</Version>", "<UpdEntry>", "<Description>never closed"]
    device.write("updhistory_log", "\r\n".join(history).encode("utf-16"))
    device.write("machinefacts_ini", "left over")
    assert device.run("MachineFacts").returncode == 0

    facts, updates = report(device)
    values = dict(re.findall(r"<(\w+)>(.*)</\1>", "\n".join(facts)))
    for tag, pattern in {"CPUSpeed": r"\d+ MHz", "OSVersion": "Microsoft Windows.*", "CPUVersion": ".+",
                         "TotalPhysicalMemory": r"[1-9]\d{2,6}", "VideoAdapterRAM0": r"[1-9]\d{0,3}",
                         "Flash": r"[1-9]\d*", "BiosDate": r"\d\d/\d\d/\d{4}", "hotfix0": r"KB\d+"}.items():
        assert re.fullmatch(pattern, values[tag]), tag
    assert int(values["HotfixCount"]) == sum(tag.startswith("hotfix") for tag in values)
    assert updates == ["<Partialupdates>", "<partialupdate0>", "<Name>Büro & <Co></Name>",
                       "<Time Stamp>2026-01-02 03:04</Time Stamp>", "</partialupdate0>", "<Version>1.0</Version>",
                       "<partialupdate1>", "<Description>never closed</Description>", "</Partialupdates>",
                       "<PartialUpdateCount>1</PartialUpdateCount>"]


def test_counts_what_fails_and_writes_the_rest(device):
    without_wmi = {"WINEDLLOVERRIDES": "wbemprox="}
    assert device.run("MachineFacts", env=without_wmi).returncode == 15
    empty = {"CPUSpeed": " MHz", "OSVersion": "", "ChipSet": "", "VideoChipSet": "", "TerminalName": "",
             "CPUVersion": "", "Flash": 0, "TotalPhysicalMemory": 0, "VideoAdapterRAM0": 0, "BiosVendor": "",
             "BiosVersion": "", "BiosDate": "//", "ProductName": "", "SerialNumber": ""}
    facts = [f"<{tag}>{value}</{tag}>" for tag, value in empty.items()]
    assert report(device) == ([*facts, "<Hotfixes>", "</Hotfixes>", "<HotfixCount>0</HotfixCount>"], NO_UPDATES)

    # A class that WMI lacks costs its one query, and every other fact is as before.
    assert device.run("MachineFacts").returncode == 0
    whole = report(device)
    with wmi.without_class(device, "Win32_OperatingSystem"):
        assert device.run("MachineFacts").returncode == 1
    expected = [re.sub("<OSVersion>.+</OSVersion>", "<OSVersion></OSVersion>", line) for line in whole[0]]
    assert expected != whole[0] and report(device) == (expected, whole[1])

    device.write("updhistory_log", b"\xff\xfe" + bytes(range(255)))
    assert device.run("MachineFacts").returncode == 0
    assert report(device)[1] == NO_UPDATES

    device.path("machinefacts_ini").unlink()
    device.path("machinefacts_ini").mkdir()
    assert device.run("MachineFacts").returncode == 1
