"""pkg-fetch against update sources on the device's network: catalogs, journals, history and failures."""
import ctypes
import hashlib
import re
import struct
import shutil
import textwrap

import pytest

from harness import ROOT
from harness.waiting import wait_until
from harness.servers import DEVICE, HttpServer

pytestmark = pytest.mark.device(services=[])

EXAMPLE = ROOT / "docs/example-package"


def package(folder, name, version=1, script="", digest=True, **fields):
    """A package folder with its manifest and script; `fields` are further INFO entries as Lua text."""
    folder.mkdir(parents=True, exist_ok=True)
    script = textwrap.dedent(script)
    (folder / "script.lua").write_text(script)
    info = {"NAME": f'"{name}"', "VERSION": str(version), "DESCRIPTION": f'"{name} package"', **fields}
    if digest:
        info["SCRIPT"] = f'"{hashlib.md5(script.encode()).hexdigest().upper()}"'
    (folder / "manifest.lua").write_text("INFO = {" + ", ".join(f"{k} = {v}" for k, v in info.items()) + "}\n")
    return folder


def catalog(folder, *entries):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "catalog.lua").write_text("CATALOG = {" + ", ".join(f'"{entry}"' for entry in entries) + "}\n")


def journal(device, key="upd_log"):
    path = device.path(key)
    if not path.exists():
        return None
    data = path.read_bytes()
    assert data.startswith(b"\xff\xfe")
    records = data[2:].decode("utf-16-le").split("\n\n")
    return {lines[0][6:]: lines[1][9:] for lines in (record.split("\n") for record in records if record)}


def history(device):
    return device.path("updhistory_log").read_bytes().decode("utf-16")


@pytest.fixture
def source(tmp_path, device):
    with HttpServer(tmp_path / "source", address=DEVICE) as server:
        (tmp_path / "source").mkdir()
        yield server


def fetch(device, *arguments, input=b""):
    return device.run("pkg-fetch", *arguments, input=input)


def said(result):
    """Standard error without the transfer trace."""
    return "".join(line for line in result.stderr.splitlines(True) if not line.startswith(("* ", "> ", "< ")))


def test_a_catalog_is_installed_once_and_check_mode_runs_nothing(device, source):
    root = source.root
    catalog(root / "updates", "example", "tools", "Tools")
    shutil.copytree(EXAMPLE, root / "updates/example")
    package(root / "updates/tools", "tools", 3, r"""
        local count = io.open("C:\\tools-runs.txt", "a")
        count:write(PKG:name(), "-", PKG:version(), "\n")
        count:close()
    """)
    url = source.url("updates")

    first = fetch(device, url)
    assert first.returncode == 1, first.stderr
    assert said(first).endswith("Installing current catalog file\nInstalling 1/3 ...\nPackage example-1 is installed.\n"
                                "Installing 2/3 ...\nPackage tools-3 is installed.\nCurrent catalog file installed!\n")
    hello = device.path(device.program_files + r"\VEMO Example\hello.txt")
    assert hello.read_bytes() == (EXAMPLE / "files/hello.txt").read_bytes()
    assert device.registry.get(r"HKLM\SOFTWARE\VEMO\Example", "Version") == 1
    assert journal(device) == {"example": "1", "tools": "3"}
    assert not device.path("tmp_log").exists()
    text = history(device)
    assert text.count("<UpdEntry>") == 2 and "<ScriptDigestUUID>6f1c2a9e4b7d4e0f9a3c5b8d7e6f1a2b<" in text

    second = fetch(device, url)
    assert second.returncode == 0, second.stderr
    assert "Package example-1 is already applied." in said(second)
    assert device.path(r"C:\tools-runs.txt").read_text() == "tools-3\n"
    assert history(device) == text

    # A newer version is pending; check mode says so, stops there and runs nothing.
    package(root / "updates/tools", "tools", 4, "error('must not run')")
    checked = fetch(device, "-c", url)
    assert checked.returncode == 1, checked.stderr
    assert "Package example-1 is already applied." in said(checked) and "must not run" not in said(checked)
    assert journal(device) == {"example": "1", "tools": "3"}


def test_versions_and_records(device, source):
    root = source.root
    device.write("upd_log", b"\xff\xfe" + "name: base\nversion: 10\ndescription: old\n\n".encode("utf-16-le"))
    package(root / "base", "base", 3, "")
    result = fetch(device, source.url("base"))
    assert result.returncode == 0 and "Package base-3 is already applied." in result.stderr
    assert journal(device) == {"base": "3"}

    # A norec package runs every time and is never recorded; check mode always finds it pending.
    package(root / "always", "always", 1, 'io.open("C:\\\\always.txt", "a"):write("x")', FLAGS='{"NoRec"}')
    for _ in range(2):
        assert fetch(device, source.url("always")).returncode == 1
    assert device.path(r"C:\always.txt").read_text() == "xx"
    assert fetch(device, "-c", source.url("always")).returncode == 1
    assert "always" not in journal(device) and "always" not in history(device)


def test_protect_mode_outlives_its_package_and_pkg_is_only_for_scripts(device, source):
    catalog(source.root / "pair", "first", "second")
    package(source.root / "pair/first", "first", 1, "luna.protect(true)")
    package(source.root / "pair/second", "second", 1, r"""
        assert(INFO.SEEN == true and PKG:name() == "second")
        assert(fs.copy("C:\\none.txt", "C:\\copy.txt") == true and luna.errno() == 2)
    """, SEEN="PKG == nil")
    result = fetch(device, source.url("pair"))
    assert result.returncode == 1, said(result)
    assert 49152 <= int(device.path("port_ini").read_text()) <= 65485


@pytest.mark.parametrize("ending", ["sys.reboot()", "sysbuild.start() sysbuild.reboot()"])
def test_a_script_that_restarts_the_device_is_not_run_twice(device, source, ending):
    package(source.root / "reboot", "reboot", 2, rf"""
        local runs = io.open("C:\\reboot-runs.txt", "a")
        runs:write("run\n")
        runs:close()
        {ending}
        error("the system did not go down")
    """)
    started = device.start("pkg-fetch", source.url("reboot"))
    device.wait_until_down()
    started.wait()
    assert journal(device, "tmp_log") == {"reboot": "2"}
    device.restart()

    again = fetch(device, source.url("reboot"))
    assert again.returncode == 0, again.stderr
    assert device.path(r"C:\reboot-runs.txt").read_text() == "run\n"
    assert journal(device) == {"reboot": "2"} and not device.path("tmp_log").exists()


def test_failures_give_their_message_and_exit_code(device, source):
    root = source.root
    package(root / "digest", "digest", 1, "x = 1")
    (root / "digest/script.lua").write_text("x = 2")
    package(root / "types", "types", 1, "fs.copy({}, 'C:\\\\x')")
    package(root / "raises", "raises", 1, "error('broken on purpose')")
    catalog(root / "loop", "loop")
    (root / "loop/loop").symlink_to(".")
    (root / "empty").mkdir()
    cases = [
        ("digest", "ERROR: cannot apply package digest-1: Invalid script hash"),
        ("types", "ERROR: cannot apply package types-1: [string \"script\"]:1: bad argument #1 to 'copy' (string expected, got table)"),
        ("raises", "ERROR: cannot apply package raises-1: [string \"script\"]:1: broken on purpose"),
        ("empty", "ERROR: cannot get package empty: -2"),
        ("missing", "ERROR: cannot get package missing: -2"),
        ("loop", "ERROR: the catalog is nested too deep"),
    ]
    for path, message in cases:
        result = fetch(device, source.url(path))
        assert result.returncode == 2 and message in result.stderr, (path, result.stderr[-500:])
    errors = device.path("error_log").read_bytes().decode()
    assert errors.count("\r\n") == 3 and "] digest-1: Invalid script hash\r\n" in errors

    for arguments, code, output in [([], 0, "Usage: pkg-fetch [-v] | [-c] <URL>\n"), (["-h", "x"], 0, "Usage"),
                                    (["-v"], 0, "1.00.000\n"), (["-hx"], 2, ""), (["gopher://x"], 2, "")]:
        result = fetch(device, *arguments)
        assert result.returncode == code and result.stdout.startswith(output), arguments
    assert "ERROR: cannot open URL: gopher://x: 10000" in result.stderr


# What a manifest may no longer reach: each of these did its work in a manifest, in check mode too.
REACHING = [
    'io.open("C:\\\\manifest-io.txt", "w"):write("x")',
    'os.execute("cmd /c echo x > C:\\\\manifest-os.txt")',
    'sys.execnb("cmd /c echo x > C:\\\\manifest-sys.txt")',
    'loadstring("return 1")()', 'load(function() end)', 'dofile("C:\\\\noop.lua")', 'require("os")',
    'getfenv(1)', 'setfenv(1, {})', 'collectgarbage("count")', 'local x = debug.getinfo(1)', 'local x = package.path',
    'luna.version()', 'local x = fs.attributes', 'local x = reg.open',
]
# Chunks that would run without end or take all memory.
UNBOUNDED = [
    "while true do end",
    "while true do pcall(function() while true do end end) end",
    "local t = {} while true do t[#t + 1] = {} end",
    'local s = string.rep("x", 2^30)',
    'while true do local s = string.rep("", 2^31 - 1) end',
]


def test_a_manifest_only_describes_its_package(device, source):
    device.write(r"C:\noop.lua", "")
    for number, chunk in enumerate(REACHING + UNBOUNDED):
        folder = source.root / f"m{number}"
        package(folder, "reaching", 1)
        (folder / "manifest.lua").write_text(chunk + '\nINFO = {NAME = "reaching"}\n')
        result = fetch(device, "-c", source.url(f"m{number}"))
        assert result.returncode == 2 and f"ERROR: cannot get package m{number}: -10000" in said(result), chunk
    assert not [name for name in ("io", "os", "sys") if device.path(rf"C:\manifest-{name}.txt").exists()]

    # What the manifest sets as data still reaches the script; its functions do not.
    package(source.root / "described", "described", 2, r"""
        assert(INFO.NAME == "described" and INFO.FLAGS[1] == "x" and INFO.NESTED.deeper[2] == 20)
        assert(CYCLE.me == CYCLE and CYCLE.list == INFO.NESTED.deeper and HELPER == nil and INFO.CALL == nil)
        assert(type(fs.copy) == "function" and type(string.find) == "function")
        io.open("C:\\described.txt", "w"):write(string.upper(LABEL))
    """, FLAGS='{"x"}', NESTED="{deeper = {10, 20}}", CALL="function() end")
    manifest = source.root / "described/manifest.lua"
    manifest.write_text(manifest.read_text() + textwrap.dedent("""
        function HELPER() end
        CYCLE = {list = INFO.NESTED.deeper}
        CYCLE.me = CYCLE
        LABEL = string.format("%s-%d", INFO.NAME, INFO.VERSION)
        fs = "not the module"
    """))
    result = fetch(device, source.url("described"))
    assert result.returncode == 1, said(result)
    assert device.path(r"C:\described.txt").read_text() == "DESCRIBED-2"


def test_runs_take_turns(device, source):
    """A second run, as of an update service started again while its first run goes on, waits for the first: no
    package runs in both."""
    catalog(source.root / "turns", "slow", "after")
    package(source.root / "turns/slow", "slow", 1, r"""
        local runs = io.open("C:\\runs.txt", "a") runs:write("slow\n") runs:close()
        while not io.open("C:\\go.txt") do sys.sleep(50) end
    """)
    package(source.root / "turns/after", "after", 1, r"""
        local runs = io.open("C:\\runs.txt", "a") runs:write("after\n") runs:close()
    """)
    runs = device.path(r"C:\runs.txt")
    first = device.start("pkg-fetch", source.url("turns"))
    wait_until(lambda: runs.exists(), "the first run's slow package")
    second = device.start("pkg-fetch", source.url("turns"))
    wait_until(lambda: len(device.processes("pkg-fetch")) == 2, "the second run")
    device.write(r"C:\go.txt")
    first.wait(60)
    second.wait(60)
    assert runs.read_text() == "slow\nafter\n"
    assert first.returncode == 1 and second.returncode == 0, said(second)
    assert "Package after-1 is already applied." in said(second)


def test_the_modules(device, source):
    (source.root / "modules/files").mkdir(parents=True)
    (source.root / "modules/files/data.bin").write_bytes(b"0123456789" * 1000)
    digest = hashlib.md5(b"0123456789" * 1000).hexdigest()
    package(source.root / "modules", "modules", 7, rf"""
        assert(luna.version() == 200100)
        assert(PKG:name() == "modules" and PKG:version() == 7)

        -- Failures raise, or in protect mode return true with the cause in luna.errno.
        local ok, message = pcall(fs.copy, "C:\\none.txt", "C:\\copy.txt")
        assert(not ok and message:find("Cannot copy file: %(Error Code = 2%): ") and not message:find("\n"), message)
        luna.protect(true)
        assert(fs.copy("C:\\none.txt", "C:\\copy.txt") == true and luna.errno() == 2)
        assert(luna.strerror(4294967295) == "System error code -1." or luna.strerror(123456789) == "System error code 123456789.")
        assert(reg.set("HKLM\\SOFTWARE\\VEMO\\Absent", reg.dword("x", 1)) == true and luna.errno() == 2)
        luna.protect(false)

        -- Downloads: a digest that is there already fetches nothing; a wrong one fails and keeps the file.
        assert(PKG:get("files/data.bin", "C:\\data.bin", "{digest.upper()}", 10000) == false)
        assert(md5.file("C:\\data.bin"):tostring() == "{digest}")
        luna.protect(true)
        assert(PKG:get("files/data.bin", "C:\\data.bin", "00000000000000000000000000000000") == true)
        assert(PKG:get("files/none.bin", "C:\\data.bin") == true)
        luna.protect(false)
        local ok, message = pcall(PKG.get, PKG, "files/data.bin", "C:\\wrong.bin", "{"0" * 32}", 1)
        assert(not ok and message:find("Cannot get file: response code 200") and not fs.exists("C:\\wrong.bin"))
        assert(md5.file("C:\\data.bin"):equal(md5.file("C:\\data.bin")))
        assert(md5.string("abc"):tostring() == "900150983cd24fb0d6963f7d28e17f72")
        assert(PKG:install("files/data.bin", "C:\\deep\\er\\data.bin") == false and fs.isdir("C:\\deep\\er"))
        local u = PKG:url()
        u:setpath(u:path() .. "/files/data.bin")
        assert(url.get(u, "C:\\by-url.bin") == false and url.status(u) == 200)
        local hidden = fs.getattr("C:\\by-url.bin")
        hidden:sethidden(true)
        fs.setattr("C:\\by-url.bin", hidden)
        assert(url.get(u, "C:\\by-url.bin") == false and fs.getattr("C:\\by-url.bin"):hidden())
        local h = url.https()
        assert(h:hostname() == nil and h:port() == 443)
        h:setport(); h:setproxyport(); h:setusername("u"); h:setusername(nil)
        assert(h:port() == 443 and h:proxyport() == 80 and h:username() == nil)

        -- Files, folders and attributes.
        assert(fs.mkdir("C:\\tree\\a") == false)
        io.open("C:\\tree\\a\\one.txt", "w"):close()
        io.open("C:\\tree\\two.txt", "w"):close()
        local names = {{}}
        for name in fs.dir("C:\\tree") do names[#names + 1] = name end
        table.sort(names)
        assert(#names == 2 and names[1] == "a" and names[2] == "two.txt")
        local attributes = fs.getattr("C:\\tree\\two.txt")
        attributes:sethidden(true); attributes:setreadonly("yes")
        assert(fs.setattr("C:\\tree\\two.txt", attributes) == false)
        assert(fs.getattr("C:\\tree\\two.txt"):hidden() and not fs.getattr("C:\\tree\\two.txt"):readonly())
        assert(fs.isdir("C:\\tree\\two.txt") == false and fs.exists("C:\\tree\\two.txt"))
        -- A failed copy leaves the destination as it was, and a move whose source is missing too.
        assert(not pcall(fs.copy, "C:\\none.txt", "C:\\tree\\two.txt") and fs.getattr("C:\\tree\\two.txt"):hidden())
        assert(not pcall(fs.move, "C:\\nothing", "C:\\tree") and fs.isdir("C:\\tree\\a"))
        assert(fs.usage({{{{dest = "C:\\absent.bin", size = 1000}}, {{dest = "C:\\data.bin", digest = "{digest}", size = 5}},
                         {{dest = "C:\\nosize.bin"}}}}) == 1000)
        assert(fs.remove("C:\\tree") == false and not fs.exists("C:\\tree"))

        -- The registry.
        local key = "hklm\\SOFTWARE\\VEMO\\ModuleTest"
        assert(reg.create(key) == false)
        assert(reg.set(key, reg.dword("d", "0x10")) == false and reg.get(key, "d"):data() == 16)
        assert(reg.set(key, reg.qword("q", 1)) == false and reg.get(key, "q"):size() == 8)
        assert(reg.set(key, reg.multisz("m", "a", 2)) == false)
        local m = reg.get(key, "m")
        assert(m:type() == "REG_MULTI_SZ" and m:size() == 5)
        local texts = {{}}
        for text in m:data() do texts[#texts + 1] = text end
        assert(#texts == 2 and texts[1] == "a" and texts[2] == "2")
        assert(reg.set(key, reg.sz("s", "text")) == false and reg.get(key, "s"):data() == "text")
        assert(reg.set(key, reg.sz("e")) == false and reg.get(key, "e"):data() == "")
        -- An over-long name and data are cut, and the enumeration goes on past them.
        assert(reg.set(key, reg.sz(string.rep("n", 300), string.rep("x", 20000))) == false)
        local count, long = 0
        for value in reg.enumvalues(key) do
            count = count + 1
            if value:name():sub(1, 1) == "n" then long = value end
        end
        assert(count == 6 and #long:name() == 259 and long:size() == 17000, count)
        assert(reg.delete(key, "d") == false)
        assert(select(2, pcall(reg.delete, "HKLM\\")):find("Cannot delete the registry key or value"))
        assert(reg.delete(key) == false and not pcall(reg.enumkeys, key))
        -- Values that another program wrote without their terminator, or shorter than their type, are read whole.
        local odd = "HKLM\\SOFTWARE\\VEMO\\OddValues"
        assert(reg.get(odd, "unterminated"):data() == "abc" and reg.get(odd, "empty"):data() == "")
        assert(reg.get(odd, "short"):data() == 261 and reg.get(odd, "short"):size() == 2)

        -- Commands and texts.
        assert(sys.exec("C:\\none.exe") == -1 and luna.errno() == 2)
        assert(sys.exec("cmd /c exit 3") == 3 and sys.execnb("cmd /c exit 0") == false)
        assert(sys.expstring("%SystemRoot%"):lower() == "c:\\windows")
        sys.setlogname()
        sys.log("a line with %s in it")
        assert(type(sys.diskfree()) == "number")
        assert(sysbuild.start() == false and sys.reboot() == false and sysbuild.stop() == false)
        assert(reg.export("HKLM\\SOFTWARE\\VEMO", "C:\\vemo.reg") == false)
        assert(not pcall(reg.import, "C:\\vemo.reg"))
    """)
    reg_tool = device.double("reg", exit_code=[0, 1])
    for name, data, kind in (("unterminated", "abc".encode("utf-16-le"), 1), ("empty", b"", 1), ("short", b"\5\1", 4)):
        device.registry.set(r"HKLM\SOFTWARE\VEMO\OddValues", name, data, kind=kind)
    result = fetch(device, source.url("modules"))
    assert result.returncode == 1, result.stderr[-1500:]
    assert "Luna" in device.log and "a line with %s in it" in device.log
    assert [call.arguments for call in reg_tool.wait_for_calls(2)] == [
        ["export", r"HKLM\SOFTWARE\VEMO", r"C:\vemo.reg"], ["import", r"C:\vemo.reg"]]
    assert not device.path(r"C:\tree").exists() and device.path(r"C:\data.bin").stat().st_size == 10000


def test_journals_parse_whenever_the_run_is_ended(device, source):
    names = [f"p{number}" for number in range(8)]
    catalog(source.root / "many", *names)
    for name in names:
        package(source.root / "many" / name, name, 1, "sys.sleep(150)")
    for applied in (1, 3, 5):
        started = device.start("pkg-fetch", source.url("many"))
        wait_until(lambda: len(parsed(device, "upd_log") or {}) >= applied, "packages to be applied")
        [process] = device.processes("pkg-fetch")
        process.kill()
        started.wait()
        assert parsed(device, "upd_log") and parsed(device, "tmp_log") is not None
    result = fetch(device, source.url("many"))
    assert result.returncode == 1 and parsed(device, "upd_log") == {name: "1" for name in names}


def parsed(device, key):
    """A journal read as strictly as pkg-fetch reads it; None when the file is missing."""
    path = device.path(key)
    if not path.exists():
        return None
    data = path.read_bytes()
    assert data.startswith(b"\xff\xfe"), data[:10]
    text = data[2:].decode("utf-16-le")
    records = re.findall(r"name: ([^\n]*)\nversion: ([^\n]*)\ndescription: [^\n]*\n\n", text)
    assert "".join(f"name: {n}\nversion: {v}\n" for n, v in records) == re.sub(r"description: [^\n]*\n\n", "", text)
    return dict(records)


def test_a_file_in_use_is_replaced_at_the_next_boot(device, source):
    package(source.root / "locked", "locked", 1, r"""
        assert(PKG:install("files/new.txt", "C:\\in-use\\file.txt") == false)
        assert(fs.pending() == true)
    """)
    (source.root / "locked/files").mkdir()
    (source.root / "locked/files/new.txt").write_text("new")
    old = device.write(r"C:\in-use\file.txt", "old")
    generic_read, open_existing = 0x80000000, 3
    handle = device.probe.kernel32.CreateFileW(r"C:\in-use\file.txt", generic_read, 0, None, open_existing, 0, None)
    assert handle.pointer not in (0, 2**64 - 1)
    try:
        result = fetch(device, source.url("locked"))
        assert result.returncode == 1, said(result)[-1500:]
        assert old.read_text() == "old"
        pending = device.registry.get(r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager",
                                      "PendingFileRenameOperations")
        assert any(entry.lower().endswith(r"c:\in-use\file.txt") for entry in pending), pending
    finally:
        device.probe.kernel32.CloseHandle(handle.pointer)


def test_a_package_from_a_file_url(device):
    shutil.copytree(EXAMPLE, device.path(r"C:\updates\example"))
    package(device.path(r"C:\updates\copy"), "copy", 2, r"""
        local u = PKG:url()
        u:setpath(u:path() .. "/script.lua")
        assert(url.get(u, "C:\\copied.lua") == false)
        luna.protect(true)
        assert(PKG:get("absent.txt", "C:\\absent.txt") == true and not fs.exists("C:\\absent.txt"))
    """)
    catalog(device.path(r"C:\updates"), "example", "copy")
    result = fetch(device, "file://C:/updates")
    assert result.returncode == 1, said(result)
    assert device.path(r"C:\copied.lua").read_bytes() == device.path(r"C:\updates\copy\script.lua").read_bytes()
    assert journal(device) == {"example": "1", "copy": "2"}
    assert fetch(device, "file://C:/updates").returncode == 0


def test_a_hive_is_loaded_and_unloaded(device, source):
    device.registry.set(r"HKLM\SOFTWARE\VEMO\HiveSource", "Greeting", "from the hive")
    # Saving a hive needs the backup privilege, which the probe first enables for itself.
    token, luid, adjust_privileges = ctypes.c_uint64(), ctypes.c_uint64(), 0x20
    assert device.probe.advapi32.OpenProcessToken(-1, adjust_privileges, token)
    assert device.probe.advapi32.LookupPrivilegeValueW(None, "SeBackupPrivilege", luid)
    privileges = struct.pack("<IQI", 1, luid.value, 2)
    assert device.probe.advapi32.AdjustTokenPrivileges(token.value, 0, bytearray(privileges), 0, None, None)
    key, hklm, key_read = ctypes.c_uint64(), 0x80000002, 0x20019
    assert device.probe.advapi32.RegOpenKeyExW(hklm, r"SOFTWARE\VEMO\HiveSource", 0, key_read, key) == 0
    try:
        assert device.probe.advapi32.RegSaveKeyW(key.value, r"C:\hive.dat", None) == 0
    finally:
        device.probe.advapi32.RegCloseKey(key.value)
    package(source.root / "hive", "hive", 1, r"""
        assert(reg.load("HKLM\\UpdHive", "C:\\hive.dat") == false)
        assert(reg.get("HKLM\\UpdHive", "Greeting"):data() == "from the hive")
        assert(reg.unload("HKLM\\UpdHive") == false)
        luna.protect(true)
        assert(reg.get("HKLM\\UpdHive", "Greeting") == nil and luna.errno() == 2)
    """)
    result = fetch(device, source.url("hive"))
    assert result.returncode == 1, said(result)[-1500:]

