"""What each staged binary needs to load on Windows 7, and what it says of itself, read from its file."""
from collections import defaultdict

import pytest

from harness import pe
from harness.layout import ROOT

I386, AMD64 = 0x14C, 0x8664

# The DLLs of Windows 7 that the product may import; whatever else it imports must come with the package.
WINDOWS7 = set("""
    advapi32 bcrypt comctl32 credui crypt32 d3d11 dhcpcsvc dnsapi dwmapi dxgi gdi32 imm32 iphlpapi kernel32 mpr
    msvcrt netapi32 ntdll ole32 oleaut32 rpcrt4 setupapi shell32 user32 userenv uxtheme version winmm ws2_32 wtsapi32
""".split())

# The 64-bit companions of the 32-bit delivery, below bin.
COMPANIONS = {"libhostutil64.dll", "LogonFilter64.dll", r"x64\LogonWrap.dll"}
# What install.cmd copies into a system folder, where the logon host finds the wrapper by its bare name.
CREDENTIAL_SETS = [{r"x64\LogonWrap.dll", "libhostutil64.dll"},
                   {"LogonWrap.dll", "libhostutil.dll", "libcfgclient.dll"}]
# Not built here: they bring version resources of their own, or none.
OTHERS = ("Qt5", "libgcc_s", "libstdc++", "libwinpthread", "platforms", "styles", "imageformats")


def stage(arch):
    folder = ROOT / f"build/{arch}/stage/VEMO"
    if not folder.is_dir():
        pytest.skip(f"the {arch} build is not staged: ./dev build {arch}")
    return folder


def binaries(arch):
    """{path below bin: Binary}"""
    bin = stage(arch) / "bin"
    return {str(path.relative_to(bin)).replace("/", "\\"): pe.read(path)
            for path in sorted(bin.rglob("*")) if path.suffix in (".exe", ".dll")}


def project_version(arch):
    cache = (ROOT / f"build/{arch}/CMakeCache.txt").read_text()
    return cache.split("CMAKE_PROJECT_VERSION:STATIC=", 1)[1].split()[0]


both_builds = pytest.mark.parametrize("arch", ["x86", "x64"])


@both_builds
def test_every_import_is_windows_7_or_comes_with_the_package_in_the_same_width(arch):
    found = binaries(arch)
    widths = defaultdict(set)
    for name, binary in found.items():
        widths[name.split("\\")[-1].lower()].add(binary.machine)
    wanted = {name: AMD64 if arch == "x64" or name in COMPANIONS else I386 for name in found}
    assert {name: hex(binary.machine) for name, binary in found.items() if binary.machine != wanted[name]} == {}

    missing = {name: sorted(library for library in binary.imports
                            if library[:-4] not in WINDOWS7 and binary.machine not in widths[library])
               for name, binary in found.items()}
    assert {name: libraries for name, libraries in missing.items() if libraries} == {}


@both_builds
def test_the_credential_plug_ins_in_a_system_folder_need_only_each_other_and_windows(arch):
    found = binaries(arch)
    for plug_ins in CREDENTIAL_SETS:
        present = {name.split("\\")[-1].lower() for name in plug_ins}
        needed = {library for name in plug_ins for library in found[name].imports}
        assert {library for library in needed if library[:-4] not in WINDOWS7} - present == set(), plug_ins


@both_builds
def test_each_binary_of_ours_names_the_product_its_version_and_itself(arch):
    found = binaries(arch)
    version = project_version(arch)
    ours = {name: binary.version for name, binary in found.items() if not name.startswith(OTHERS)}
    wrong = {name: texts for name, texts in ours.items()
             if (texts.get("ProductName"), texts.get("ProductVersion"), texts.get("FileVersion")) !=
             ("VEMO", version, version) or not texts.get("FileDescription", "").startswith("VEMO ")}
    assert ours and wrong == {}


@both_builds
def test_the_agent_carries_the_store_client_and_its_command_line_client_imports_it(arch):
    found = binaries(arch)
    taken = found["fleet_cli.exe"].imports.get("libcfgclient.dll", set())
    # The socket helpers are its own, so that their failures reach its log.
    assert taken and [name for name in taken if name.startswith("icnet_")] == []
    assert [name for name in ("fleet_agent.exe", "fleet_worker.exe") if "libcfgclient.dll" in found[name].imports] == []
