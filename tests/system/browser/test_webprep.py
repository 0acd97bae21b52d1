"""webprep with the real store and the shipped definitions, and its registry file imported by reg."""
import re

import pytest

from harness.registry import EXPAND_SZ

WEB = "sessions.web."
USER = r"HKU\user\Software"
BROWSER = USER + r"\Microsoft\Internet Explorer"
INTERNET = USER + r"\Microsoft\Windows\CurrentVersion\Internet Settings"
START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu"
FOLDERS = {"startmenu": START_MENU, "desktop": r"C:\users\Public\Desktop", "autostart": START_MENU + r"\Programs\Startup"}


def browser_file(device):
    """The browser that the 32-bit or 64-bit webprep finds below its own %ProgramFiles%."""
    return device.program_files + r"\Internet Explorer\iexplore.exe"


def read_link(path):
    """The target, arguments and icon of a shell link, and its show command."""
    data = path.read_bytes()
    flags, at = int.from_bytes(data[0x14:0x18], "little"), 0x4C
    if flags & 1:
        at += 2 + int.from_bytes(data[at:at + 2], "little")
    target = None
    if flags & 2:
        base = at + int.from_bytes(data[at + 16:at + 20], "little")
        target = data[base:data.index(b"\0", base)].decode()
        at += int.from_bytes(data[at:at + 4], "little")
    texts = {}
    for bit, name in ((4, "name"), (8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = int.from_bytes(data[at:at + 2], "little")
            # Wine counts the terminator too.
            texts[name] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le").rstrip("\0")
            at += 2 + 2 * count
    return target, texts.get("arguments", ""), texts.get("icon"), data[0x3C]


def links(device):
    """{folder key: {file name: (target, arguments, icon, show command)}} of the browser's links."""
    found = {}
    for key, folder in FOLDERS.items():
        files = device.path(folder).glob("*(IE).lnk") if device.path(folder).exists() else []
        found[key] = {file.name: read_link(file) for file in files}
    return found


def import_file(device):
    result = device.run("reg", "import", r"Z:\syscfg-browser.reg")
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.fixture
def session(device):
    """A device whose user session has its folder for the zone command."""
    device.path("z_sessprepd_folder").mkdir(parents=True, exist_ok=True)
    return device


def test_a_full_run_leaves_every_setting_for_import(session):
    device = session
    device.store.set({WEB + "name": "Intranet"})
    privacy_site = device.store.add(WEB + "websettings.privacy_site%")
    allowed_site = device.store.add(WEB + "websettings.popup_blocker_allowed_site%")
    device.store.set({privacy_site + ".website.address": "ads.example", privacy_site + ".website.action": "block",
                      allowed_site + ".website.address": "*.intranet"})
    assert device.run("webprep").returncode == 0
    assert "Cannot get" not in device.log and "webprep ERROR" not in device.log
    assert re.search(r"webprep DEBUG \nEnd webprep_boot\.exe: \d+\.\d\d sec\n", device.log)
    import_file(device)

    registry = device.registry
    samples = [
        (BROWSER + r"\MINIE", "AlwaysShowMenus", 0),                              # inverted flag
        (BROWSER + r"\Toolbar", "Locked", 1),                                     # flag
        (BROWSER + r"\Main", "FullScreen", "no"),                                 # yes/no
        (BROWSER + r"\Settings", "Use Anchor Hover Color", "No"),                 # Yes/No
        (BROWSER + r"\Zoom", "ZoomFactor", 100),                                  # number
        (BROWSER + r"\Main", "Start Page", "about:blank"),                        # text
        (INTERNET + r"\5.0\Cache\Content", "CacheLimit", 250 * 1024),             # the same value again
        (INTERNET + r"\Zones\3", "1400", 0),                                      # URL actions of each zone
        (INTERNET + r"\Zones\4", "1A00", 0x10000),
        (INTERNET + r"\Zones\1", "1806", 0),
        (INTERNET + r"\Zones\2", "2500", 3),                                      # protected mode
        (INTERNET + r"\ZoneMap", "AutoDetect", 1),
        (BROWSER + r"\Main\WindowsSearch", "AutoCompleteGroups", 5),              # sums
        (INTERNET, "SecureProtocols", 2688),
        (INTERNET, "EnablePunycode", 1),
        (USER + r"\Microsoft\Windows\CurrentVersion\WinTrust\Trust Providers\Software Publishing", "State", 0x23C00),
        (BROWSER + r"\New Windows", "UseHooks", 1),                               # the pop-up level's table
        (BROWSER + r"\SearchScopes\{11111111-1111-1111-1111-111111111111}", "DisplayName", "Bing"),
        (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\Ext", "IgnoreFrameApprovalCheck", 0),
        (INTERNET, "AutoConfigURL", ""),
        (INTERNET, "CertificateRevocation", 1),
        (INTERNET + r"\P3P\History\ads.example", "", 5),                          # a site's own key
        (BROWSER + r"\New Windows\Allow", "*.intranet", bytes(3)),                # binary
    ]
    assert [(key, name, registry.get(key, name)) for key, name, _ in samples] == samples
    cache = registry.raw(USER + r"\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders", "Cache")
    assert cache[0] == EXPAND_SZ and cache[1].decode("utf-16-le").startswith("%USERPROFILE%\\")
    for absent in ((BROWSER + r"\Settings", "Text Color"), (INTERNET + r"\ZoneMap", "IntranetName"),
                   (INTERNET, "ProxyServer"), (INTERNET, "ProxyOverride"), (BROWSER + r"\Main", "FormSuggest PW Ask")):
        assert registry.get(*absent) is None, absent

    zone_command = '\ufeff"C:\\VEMO\\bin\\ZoneApply.exe"\n'.encode("utf-16-le")
    assert device.path("browser_ini").read_bytes() == zone_command
    assert device.path("logoff_ini").exists()
    icon, appgo = browser_file(device), r"C:\VEMO\tools\appgo.exe"
    assert links(device) == {"startmenu": {"Intranet(IE).lnk": (appgo, "ie", icon, 1)},
                             "desktop": {"Intranet(IE).lnk": (appgo, "ie", icon, 1)}, "autostart": {}}


def test_each_option_does_its_own_share(session):
    device = session
    device.store.set({WEB + "autostart": "true", WEB + "desktop": "false", WEB + "websettings.kioskmode": "TRUE"})
    device.write(FOLDERS["desktop"] + r"\Old(IE).lnk")
    device.write(FOLDERS["desktop"] + r"\Other.lnk")
    assert device.run("webprep", "BOOT").returncode == 0
    arguments = {key: [link[1] for link in found.values()] for key, found in links(device).items()}
    assert arguments == {"startmenu": ["ie"], "desktop": [], "autostart": ["ie_autostart "]}
    assert device.path("logoff_ini").exists() and device.path(FOLDERS["desktop"] + r"\Other.lnk").exists()

    device.path("logoff_ini").unlink()
    device.store.set({WEB + "websettings.kioskmode": "true"})
    assert device.run("webprep", "boot").returncode == 0
    arguments = {key: [link[1] for link in found.values()] for key, found in links(device).items()}
    assert arguments == {"startmenu": ["ie -k"], "desktop": [], "autostart": ["ie_autostart -k"]}
    assert not device.path("logoff_ini").exists()

    registry_file = device.path("syscfg-browser_reg")
    for option in ("-shortcut", "-SHORTCUTS"):
        registry_file.unlink(missing_ok=True)
        assert device.run("webprep", option).returncode == 0
        assert links(device) == {"startmenu": {}, "desktop": {}, "autostart": {}}
        assert not registry_file.exists() and not device.path("logoff_ini").exists()
    for other in (["-Shortcut"], ["-shortcut", "x"]):
        assert device.run("webprep", *other).returncode == 0
        assert registry_file.exists() and len(links(device)["startmenu"]) == 1

    # An inactive session keeps its links away and its old files as they were.
    registry_file.write_text("old")
    device.store.set({WEB + "active": "FALSE"})
    assert device.run("webprep").returncode == 255
    assert "webprep INFO Do not configure IE11 settings through VEMO!" in device.log
    assert links(device) == {"startmenu": {}, "desktop": {}, "autostart": {}}
    assert registry_file.read_text() == "old"


def test_outside_input_imports_as_it_is(session):
    device = session
    start_page = 'http://a"b\n[HKEY_LOCAL_MACHINE\\Software\\Evil]\n"x"="y"'
    bypass = ";".join(f"host{number:03}.example" for number in range(23))[:300]
    device.store.set({WEB + "websettings.startpage": start_page, WEB + "name": "..\\x",
                      WEB + "websettings.use_custom_style_sheet": "true",
                      WEB + "websettings.custom_stylesheet": r"\\server\styles\big.css",
                      WEB + "proxy.bypass": bypass, WEB + "proxy.use_same_proxy_for_all": "true",
                      WEB + "proxy.proxy_http": "proxy", WEB + "proxy.proxy_http_port": "8080"})
    assert device.run("webprep").returncode == 0
    import_file(device)

    registry = device.registry
    assert registry.get(BROWSER + r"\Main", "Start Page") == start_page
    assert registry.get(BROWSER + r"\Styles", "User Stylesheet") == r"\\server\styles\big.css"
    assert (registry.get(INTERNET, "ProxyOverride"), registry.get(INTERNET, "ProxyServer")) == (bypass, "proxy:8080")
    assert len(bypass) == 300 and not registry.exists(r"HKLM\Software\Evil")
    assert not list(device.path("C:\\").rglob("*x(IE).lnk"))
    assert "webprep ERROR The session name ..\\x cannot name a shortcut!" in device.log

    # Only the folder is expanded: a variable in the name stays as it is written.
    device.store.set({WEB + "name": "%HOMEPATH%"})
    assert device.run("webprep").returncode == 0
    assert {key: list(found) for key, found in links(device).items()} == {
        "startmenu": ["%HOMEPATH%(IE).lnk"], "desktop": ["%HOMEPATH%(IE).lnk"], "autostart": []}


@pytest.mark.device(boot=False)
def test_a_name_that_cannot_be_read_makes_no_link(device):
    definitions = device.path(r"C:\VEMO\etc\setup.def")
    definition = b"<name> value=<Internet Explorer> type=<string> </name>"
    assert definition in definitions.read_bytes()
    definitions.write_bytes(definitions.read_bytes().replace(definition, b""))
    device.boot()
    device.path("z_sessprepd_folder").mkdir(parents=True, exist_ok=True)
    assert device.run("webprep").returncode == 0
    assert "webprep ERROR Cannot get cfgstored value for name" in device.log
    assert links(device) == {"startmenu": {}, "desktop": {}, "autostart": {}}
    assert device.path("syscfg-browser_reg").exists()


def test_what_stops_a_run(session):
    device = session
    key = r"HKLM\Software\Microsoft\Internet Explorer"
    device.registry.set(key, "svcVersion", "9.11")
    browser = browser_file(device)
    device.path(browser).rename(device.path(browser + ".gone"))
    assert device.run("webprep").returncode == 255
    for line in ("Version does not match: 11 svcVersion: 9.11!", browser + " does not exists!",
                 "Could not detect prerequisites for webprep.exe!", "End webprep.exe: "):
        assert line in device.log
    device.path(browser + ".gone").rename(device.path(browser))
    device.registry.set(key, "svcVersion", "11.0.9600.18426")

    # A registry file that cannot be written leaves no marker and no zone command.
    device.path("syscfg-browser_reg").mkdir()
    assert device.run("webprep").returncode == 255
    assert "Error: cannot create Z:\\syscfg-browser.reg. (Code: -1)" in device.log
    assert not device.path("logoff_ini").exists() and not device.path("browser_ini").exists()
    device.path("syscfg-browser_reg").rmdir()

    device.path("z_sessprepd_folder").rmdir()
    assert device.run("webprep").returncode == 255
    assert "Error: cannot create Z:\\sessprepd\\browser.ini." in device.log

    device.service("cfgstored").stop()
    assert device.run("webprep").returncode == 255
    assert device.log.rstrip().endswith("sec")
