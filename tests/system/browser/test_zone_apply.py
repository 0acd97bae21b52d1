"""ZoneApply in the user's session, with the security manager's double in place of Wine's."""
import pytest

from harness.registry import BINARY, DWORD
from harness.security_manager import CLASS_ID, SecurityManager

WEB = "sessions.web.websettings."
ZONES = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Zones"
CONNECTIONS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"
# A record as Windows writes it: version, counter, flags, and the lengths of empty texts.
RECORD = bytes([0x46, 0, 0, 0, 7, 0, 0, 0, 0x09, 0, 0, 0]) + bytes(range(1, 49))


def add_sites(device, template, sites):
    for site in sites:
        device.store.set({device.store.add(WEB + template) + ".website": site})


@pytest.fixture
def user(device):
    return new_user(device)


def new_user(device):
    """A user whose zones have the flags of a new profile."""
    device.registry.set(ZONES + r"\1", "Flags", 0xDB)
    device.registry.set(ZONES + r"\2", "Flags", 0x43)
    device.registry.set(CONNECTIONS, "DefaultConnectionSettings", RECORD)
    device.path("z_states_path").mkdir(parents=True, exist_ok=True)
    return SecurityManager(device, {1: ["http://old-intranet"], 2: ["https://old.example"], 4: ["http://bad.example"]})


def test_each_zone_gets_exactly_the_sites_of_the_store(device, user):
    add_sites(device, "trustedzone.trustedsites%", ["https://a.example", "http://plain.example", "https://b.example"])
    add_sites(device, "localintranetzone.localintranetsites%", ["http://wiki", "http://old-intranet"])
    device.store.set({WEB + "trustedzone.requirehttps": "TRUE", WEB + "localintranetzone.requirehttps": "false"})

    result = device.run("ZoneApply")
    assert result.returncode == 0
    assert user.mappings == {1: ["http://wiki", "http://old-intranet"], 2: ["https://a.example", "https://b.example"]}
    assert ("Attempted to enter a non-SSL site into a zone that requires server verification." in device.log)
    # The old mappings go before the new ones come.
    assert user.calls[:2] == [["delete", "1", "http://old-intranet"], ["create", "1", "http://wiki"]]
    assert device.registry.raw(ZONES + r"\2", "Flags") == (DWORD, (0x47).to_bytes(4, "little"))
    assert device.registry.get(ZONES + r"\1", "Flags") == 0xDB & ~4
    assert device.path("zone_sites_configured_ini").exists()
    assert "Can not get value" not in device.log and "Could not get # of instances" not in device.log


def test_the_flags_are_always_a_dword_and_a_marker_stays(device, user):
    device.registry.set(ZONES + r"\1", "Flags", (0x43).to_bytes(4, "little"), kind=BINARY)
    device.store.set({WEB + "localintranetzone.requirehttps": "true"})
    device.write("zone_sites_configured_ini", "kept")
    assert device.run("ZoneApply").returncode == 0
    assert device.registry.raw(ZONES + r"\1", "Flags") == (DWORD, (0x47).to_bytes(4, "little"))
    assert device.path("zone_sites_configured_ini").read_text() == "kept"
    # No instance of a zone: its old mappings go and none comes.
    assert 4 not in user.mappings

    # Mappings that cannot be listed stay, and the new ones come beside them.
    add_sites(device, "restrictedzone.restrictedsites%", ["http://ads.example"])
    user.mappings = {4: ["http://bad.example"]}
    user.refuse_listing()
    assert device.run("ZoneApply").returncode == 0
    assert user.mappings == {4: ["http://bad.example", "http://ads.example"]}
    assert "ZoneApply ERROR Can not get current 4 zone site mappings!" in device.log


@pytest.mark.device(boot=False)
def test_a_zone_whose_sites_cannot_be_read_keeps_its_old_mappings(device):
    # Zone 1's instances lack the value of their site, and zone 4 has no template at all.
    definitions = device.path(r"C:\VEMO\etc\setup.def")
    intranet = b"<localintranetsites%> <website> value=<> type=<string> </website> </localintranetsites%>"
    restricted = b"<restrictedsites%> <website> value=<> type=<string> </website> </restrictedsites%>"
    text = definitions.read_bytes()
    assert intranet in text and restricted in text
    definitions.write_bytes(text.replace(intranet, intranet.replace(b"website", b"address")).replace(restricted, b""))
    device.boot()
    user = new_user(device)
    device.store.add(WEB + "localintranetzone.localintranetsites%")
    add_sites(device, "trustedzone.trustedsites%", ["https://a.example"])

    # The other zones and the rest of the run are still done, and the exit code tells of the failed ones.
    assert device.run("ZoneApply").returncode == 255
    assert user.mappings == {1: ["http://old-intranet"], 2: ["https://a.example"], 4: ["http://bad.example"]}
    assert [call for call in user.calls if call[0] == "delete"] == [["delete", "2", "https://old.example"]]
    for line in ("Can not get value sessions.web.websettings.localintranetzone.localintranetsites0.website!",
                 "Local Intranet zone sites configuration failed!",
                 "Could not get # of instances: sessions.web.websettings.restrictedzone.restrictedsites%!",
                 "Untrusted zone sites configuration failed!"):
        assert "ZoneApply ERROR " + line in device.log
    assert device.path("zone_sites_configured_ini").exists()


def test_the_connection_flags_change_only_their_byte(device, user):
    for enable, script, detect, flags in (("true", "", "false", 3), ("true", "http://wpad/proxy.pac", "TRUE", 15),
                                          ("false", "", "false", 1), ("false", "x", "true", 13)):
        device.store.set({"sessions.web.proxy.enable": enable, "sessions.web.proxy.proxy_autoconfig_url": script,
                          "sessions.web.proxy.autodetectsettings": detect})
        assert device.run("ZoneApply").returncode == 0
        assert device.registry.raw(CONNECTIONS, "DefaultConnectionSettings") == (
            BINARY, RECORD[:8] + bytes([flags]) + RECORD[9:])

    device.registry.set(CONNECTIONS, "DefaultConnectionSettings", RECORD[:8])
    assert device.run("ZoneApply").returncode == 0
    assert device.registry.get(CONNECTIONS, "DefaultConnectionSettings") == RECORD[:8]
    assert "Can not get DefaultConnectionSettings err:  0x0000000d!" in device.log


def test_what_stops_a_run(device, user):
    device.store.set({WEB + "trustedzone.requirehttps": "false"})
    for root in ("HKCU", "HKLM"):
        device.registry.set(rf"{root}\Software\Classes\CLSID\{CLASS_ID}\InprocServer32", "", r"C:\test\missing.dll")
    assert device.run("ZoneApply").returncode == 255
    assert "ZoneApply ERROR Could not instanciate COM Internet Security Manager!" in device.log
    # The flags come first; the mappings, the connection and the marker stay as they were.
    assert device.registry.get(ZONES + r"\2", "Flags") == 0x43 & ~4
    assert user.mappings[2] == ["https://old.example"]
    assert device.registry.get(CONNECTIONS, "DefaultConnectionSettings") == RECORD
    assert not device.path("zone_sites_configured_ini").exists()

    device.store.set({"sessions.web.active": "False"})
    assert device.run("ZoneApply").returncode == 255
    assert "ZoneApply INFO Do not configure IE11 settings through VEMO!" in device.log

    device.service("cfgstored").stop()
    assert device.run("ZoneApply").returncode == 255
    assert "ZoneApply ERROR Can not connect to cfgstored!" in device.log
