"""RegSeed: installation and rollback of registry values, for the machine and for every profile."""
import shutil

import pytest

from harness import PATHS, wait_until
from harness.registry import EXPAND_SZ, MULTI_SZ, SZ

pytestmark = pytest.mark.device(services=[])

FOLDER = r"C:\My Product"
KEY = r"HKLM\SOFTWARE\Seed"
PROFILES = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"


def line(key, *fields, mark=""):
    return mark + '"' + '";"'.join([key, *fields]) + '"'


def prepare(device, machine=(), user=()):
    shutil.copy(device.path(r"C:\test\reg_double.exe"), device.path(r"C:\VEMO\bin\reg.exe"))
    for role, lines in (("Global", machine), ("User", user)):
        text = "".join(f"{role}{number};{text}\r\n" for number, text in enumerate(lines))
        device.write(rf"{FOLDER}\Installer\RegKeys{role}.txt", "; a comment\r\n" + text)


def seed(device, *arguments):
    """The entries that the run adds to the log."""
    log = device.write(rf"{FOLDER}\Installer\InstallerLog.txt")
    assert device.run("RegSeed", *arguments, FOLDER).returncode == 0
    return log.read_text("cp1252").splitlines()


def snapshot(device, key, view=64):
    registry = device.registry
    return ({name: registry.raw(key, name, view) for name in registry.values(key, view)},
            {name: snapshot(device, rf"{key}\{name}", view) for name in registry.subkeys(key, view)})


@pytest.mark.widths
def test_the_shipped_files_hold_the_path_table(make_device):
    # The programs read it in the 32-bit view, which is the only one of a 32-bit Windows.
    device = make_device(services=[])
    assert device.registry.values(r"HKLM\SOFTWARE\VEMO\AGENT\PATHS", 32) == PATHS
    assert not device.path(r"C:\VEMO\Installer\InstallerLog.txt").exists()


@pytest.mark.widths
def test_the_line_grammar(device):
    prepare(device, [
        line(KEY, "sz", "@", "{app}|{config}|{ramdrive}|{wfs}"),
        line(KEY, "dword", "large", "0xFFFFFFFE", mark="++"),
        line(KEY, "DWORD", "text", "10"),
        line(KEY, "hex(2)", "expands", "%TEMP%"),
        line(KEY, "hex(7)", "list", "one"),
        line(KEY, "sz", "semicolons", ";a;b;", "x64"),
        line(KEY, "sz", "ignored", "x", mark="--"),
        line(KEY, "sz", "embedded", "x", "X64", "WES7"),
        line(KEY, "sz", "missing", "x", mark="-"),
        line(KEY + r"\Empty", "sz", "", ""),
    ])
    assert seed(device, "-i", "DIRUV") == []
    assert device.registry.get(KEY, "", 32) == rf"{FOLDER}|{FOLDER}\e_config_data|{FOLDER}\z_ramdrive|{FOLDER}\d_wfs"
    assert seed(device, "-i", "VEMO") == []

    def wide(text):
        return text.encode("utf-16-le")

    # The line with the x64 mark reaches the 64-bit view, which on a 32-bit Windows is the only one.
    marked = {"semicolons": (SZ, wide(";a;b;\0"))}
    plain = {"": (SZ, wide(FOLDER + "|E:\\data|Z:|D:\0")), "large": (4, b"\xfe\xff\xff\xff"),
             "text": (SZ, wide("10\0")), "expands": (EXPAND_SZ, wide("%TEMP%\0")), "list": (MULTI_SZ, wide("one\0\0"))}
    if device.bits == 64:
        assert snapshot(device, KEY, 32) == (plain, {"Empty": ({}, {})})
        assert device.registry.values(KEY, 64) == {"semicolons": ";a;b;"}
    else:
        assert snapshot(device, KEY, 32) == (plain | marked, {"Empty": ({}, {})})



def test_an_unknown_kind_of_installation_leaves_the_drive_placeholders_empty(device):
    prepare(device, [line(KEY, "sz", "drives", "{app}|{config}|{ramdrive}|{wfs}")])
    assert seed(device, "-i", "vemo") == []
    assert device.registry.get(KEY, "drives", 32) == FOLDER + "|||"
    assert seed(device, "-u") == []
    assert not device.registry.exists(KEY, 32) or "drives" not in device.registry.values(KEY, 32)


def test_bad_lines_are_logged_and_change_nothing(device):
    device.registry.set(KEY, "kept", 1, 32)
    bad = ["", "x" * 1_000_000, line(r"HKXX\A", "sz", "a", "b"), line(KEY, "sz", "kept", "cut")[:-1], "-" + KEY,
           line("HKLM\\", "sz", "", "", mark="-"), line("HKU\\USER\\", "sz", "", "", mark="-"),
           line(KEY, "sz", "kept\0", "x"), line(KEY + "\\" + "k" * 300, "sz", "a", "b")]
    prepare(device, [*bad, line(KEY, "sz", "last", "done")])
    device.path(rf"{FOLDER}\Installer\RegKeysUser.txt").unlink()
    *entries, missing = seed(device, "-i", "VEMO")
    assert [entry.partition(": Error (")[0] for entry in entries] == \
        [rf"{FOLDER}\Installer\RegKeysGlobal.txt: Installation Line Global{number}" for number in range(len(bad))]
    assert missing.startswith("Cannot open User Registry File")
    assert device.registry.values(KEY, 32) == {"kept": 1, "last": "done"}


@pytest.mark.widths
@pytest.mark.parametrize("installs", [1, 2])
def test_a_rollback_leaves_the_machine_as_it_was(device, installs):
    long_path = "%A%;Ж" + "p" * 20_000
    lines = []
    # A 32-bit Windows has one view, which takes the lines with the x64 mark too: the mark names a view, not a system.
    views = ((32, []), (64, ["X64"])) if device.bits == 64 else ((32, ["X64"]),)
    for view, condition in views:
        old = {"plain": f"old {view}", "": "default", "number": 0x80000000, "bytes": b"\0\1", "list": ["a", "b"],
               "awkward": 'Ж\n";"', "placeholder": "{app}", "deleted": "x", "shortened": "abc", "has": "a;E:\\data"}
        for name, value in old.items():
            device.registry.set(KEY, name, value, view)
        device.registry.set(KEY, "path", long_path, view, EXPAND_SZ)
        for key in (r"One\Gone", r"Two\Gone", r"Two\Gone\Below"):
            device.registry.set(rf"{KEY}\{key}", "inside", f"{key} {view}", view)

        replaced = ["plain", "plain", "@", "bytes", "list", "awkward", "placeholder", "added"]
        lines += [line(KEY, "sz", name, "new", *condition) for name in replaced]
        lines += [line(KEY, "sz", name, ";{config}", *condition, mark="+") for name in ("path", "has", "begun")]
        lines += [line(KEY, "dword", "number", "1", *condition),
                  line(KEY, "sz", "deleted", "", *condition, mark="-"),
                  line(KEY, "sz", "shortened", "b", *condition, mark="-"),
                  line(KEY, "sz", "never there", "b", *condition, mark="-"),
                  line(KEY + r"\One\Gone", "sz", "", "", *condition, mark="-"),
                  line(KEY + r"\Two\Gone", "sz", "", "", *condition, mark="-"),
                  line(KEY + r"\Two\Gone", "sz", "inside", "refilled", *condition)]
    prepare(device, lines)
    before = [snapshot(device, KEY, view) for view, _ in views]

    assert seed(device, "-i", "VEMO") == []
    for _ in range(1, installs):
        seed(device, "-i", "VEMO")
    for view, _ in views:
        values = device.registry.values(KEY, view)
        assert [values.get(name) for name in ("plain", "path", "shortened", "deleted")] == \
            ["new", long_path + ";E:\\data", "ac", None]
        assert device.registry.subkeys(KEY + r"\One", view) == device.registry.subkeys(KEY + r"\Two\Gone", view) == []

    assert seed(device, "-u") == []
    assert [snapshot(device, KEY, view) for view, _ in views] == before


@pytest.mark.widths
@pytest.mark.parametrize("before", [None, "old"], ids=["absent", "present"])
def test_a_value_written_for_both_views_is_taken_back_to_what_it_was(device, before):
    # As the shipped files write the plug-ins' classes: on a 32-bit Windows both lines reach the one view.
    for view in device.views:
        if before is not None:
            device.registry.set(KEY, "both", before, view)
    prepare(device, [line(KEY, "sz", "both", "new"), line(KEY, "sz", "both", "new", "X64")])
    assert seed(device, "-i", "VEMO") == []
    assert [device.registry.get(KEY, "both", view) for view in device.views] == ["new"] * len(device.views)
    assert seed(device, "-u") == []
    assert [device.registry.get(KEY, "both", view) for view in device.views] == [before] * len(device.views)


def test_a_key_stays_when_its_export_fails_and_a_failed_import_is_logged(device):
    device.registry.set(KEY, "kept", 1, 32)
    prepare(device, [line(KEY, "sz", "", "", mark="-")])
    device.double(r"C:\VEMO\bin\reg.exe", exit_code=1)
    assert "Error (1) on executing: reg.exe export" in seed(device, "-i", "VEMO")[0]
    assert device.registry.get(KEY, "kept", 32) == 1

    device.write(rf"{FOLDER}\Installer\RegExport\SOFTWARE_Seed.reg")
    assert "Error (1) on executing: reg.exe import" in seed(device, "-u")[0]


def test_user_lines_reach_every_profile(device):
    hive = 'WINE REGISTRY Version 2\n\n[Seed]\n"old"="{0}"\n\n[Seed\\\\Gone]\n"inside"="{0}"\n'
    unloaded = ["Default", "operator two", "Жанна"]
    for name in unloaded:
        device.write(rf"C:\users\{name}\NTUSER.dat", hive.format(len(name)))
    device.registry.set(PROFILES, "Default", r"%SystemDrive%\users\Default")
    for number, name in enumerate(["broken", *unloaded[1:]]):
        device.registry.set(rf"{PROFILES}\S-1-5-21-{number}", "ProfileImagePath", rf"%SystemDrive%\users\{name}")
    own_sid = next(name for name in device.registry.subkeys("HKU") if name.startswith("S-1-5-21"))
    device.registry.set(rf"{PROFILES}\{own_sid}", "ProfileImagePath", r"C:\users\operator")
    mounted = device.registry.subkeys("HKU")

    def contents():
        assert device.registry.subkeys("HKU") == mounted
        found = {"operator": snapshot(device, r"HKCU\Seed")}
        for name in unloaded:
            assert device.run("reg_double", "load", r"HKU\look", rf"C:\users\{name}\NTUSER.dat").returncode == 0
            found[name] = snapshot(device, r"HKU\look\Seed")
            device.registry.delete(r"HKU\look")
        return found

    prepare(device, user=[line(r"HKU\USER\Seed", "sz", "old", "new"), line(r"HKU\DEF\Seed", "sz", "old", "new"),
                          line(r"HKU\DEF\Seed", "sz", "added", "new"), line(r"HKU\DEF\Seed\Gone", "sz", "", "", mark="-"),
                          line("HKU\\DEF\\" + "k" * 300, "sz", "fails", "")])
    device.registry.set(r"HKCU\Seed", "old", "own")
    before = contents()

    unmountable, failed = seed(device, "-i", "VEMO")
    assert unmountable.endswith(r"Error (1) on loading hive: HKU\broken") and "Line User4: Error" in failed
    installed = contents()
    assert {values["old"] for values, _ in installed.values()} == {(SZ, "new\0".encode("utf-16-le"))}
    assert "added" in installed["Default"][0] and installed["Default"][1] == {}

    seed(device, "-u")
    assert contents() == before


def native_filter(device):
    """The logon filter that the device's logon screen loads, of the system's width, and a host of that width."""
    if device.bits == 64:
        return device.program_64("filter_host"), r"C:\VEMO\bin\LogonFilter64.dll"
    return "filter_host", r"C:\VEMO\bin\LogonFilter.dll"


# The credential providers that count are those of the logon screen, a program of the system's width: on a 64-bit
# Windows they lie in the 64-bit view.
@pytest.mark.widths
def test_credential_providers_get_their_libraries_back(make_device):
    device = make_device(services=[])
    assert device.run("RegSeed", "-uc").returncode == 0
    server = r"HKLM\SOFTWARE\Classes\CLSID\{B}\InprocServer32"
    device.registry.set(server, "", "LogonWrap.dll", view=64)
    for provider in ("{A}", "{B}"):
        device.registry.set(r"HKLM\SYSTEM\VEMO\CredentialProviders", provider, r"%windir%\own.dll", kind=EXPAND_SZ)
    assert device.run("RegSeed", "-uc").returncode == 2
    assert device.registry.raw(server, "", view=64) == (EXPAND_SZ, "%windir%\\own.dll\0".encode("utf-16-le"))
    assert not device.registry.exists(server.replace("{B}", "{A}"), view=64)


@pytest.mark.parametrize("gone", ["{A}", "{E}"], ids=["gone-first", "gone-last"])
def test_a_provider_left_on_the_wrapper_fails_the_run_beside_one_that_has_gone(device, gone):
    refused, restored = (rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}\InprocServer32" for clsid in ("{B}", "{D}"))
    for server in (refused, restored):
        device.registry.set(server, "", "LogonWrap.dll", view=64)
    for provider in (gone, "{B}", "{D}"):
        device.registry.set(r"HKLM\SYSTEM\VEMO\CredentialProviders", provider, r"C:\own.dll", view=64)
    with device.registry.changes_refused(refused, view=64):
        assert device.run("RegSeed", "-uc").returncode == 5
    assert device.registry.get(refused, "", view=64) == "LogonWrap.dll"
    assert device.registry.get(restored, "", view=64) == r"C:\own.dll"


@pytest.mark.widths
def test_credential_providers_wrapped_by_the_logon_filter_are_given_back(make_device):
    device = make_device(services=["cfgstored"])
    providers = {"{ABCDEF01-0002-0003-0405-060708090A0B}": (r"%SystemRoot%\other.dll", EXPAND_SZ),
                 "{ABCDEF03-0002-0003-0405-060708090A0B}": (r"C:\plain.dll", SZ)}
    servers = {clsid: rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}\InprocServer32" for clsid in providers}
    for clsid, (dll, kind) in providers.items():
        device.registry.set(servers[clsid], "", dll, view=64, kind=kind)
    before = {clsid: device.registry.raw(server, "", view=64) for clsid, server in servers.items()}
    device.write("sessgate_running_ini")
    device.pipe_double("SessGate", reply=b"0")
    host, dll = native_filter(device)
    device.start(host, dll, 1, *providers)
    wait_until(lambda: all(device.registry.get(server, "", view=64) == "LogonWrap.dll" for server in servers.values()),
               "the providers wrapped")

    assert device.run("RegSeed", "-uc").returncode == 0
    assert {clsid: device.registry.raw(server, "", view=64) for clsid, server in servers.items()} == before
    assert set(device.registry.values(r"HKLM\SYSTEM\VEMO\CredentialProviders")) >= set(providers)
