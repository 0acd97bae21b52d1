"""The export and import tables of the helper library's two shared builds, read from their files."""
import re

import pytest

from harness import image, pe
from harness.layout import ROOT

NAMED = """
    xplogDbg xplogInf xplogErr xplogWarn xplogMsgWithLogName xplog_string logToEventLog logToLogFile
    sendDataToLogonDebugPipe ErrorExit showError
    keyvallist_append keyvallist_ValueByKey keyvallist_ValueByKeyArg keyvallist_free LoadListFromRegistry
    prepareKeyValueList
    icservice_run icservice_sleep icservice_sleep_handle icservice_install icservice_install_full icservice_uninstall
    icservice_add_failure_action icservice_add_description service_ctrl service_wait service_wait_time
    service_wait_time_for_state setServiceStartType getServiceStartType getServiceState is_luser_admin is_user_admin
    isOSType isOsWes7 isOsWindows7 isOsWindows10 isOsWes7OrWindows7 isOsWindows7OrAbove isOsWes7X64 isOsWindows7X64
    isOsWindows10X64 IsWow64 isOPX isOsWithFBWF refreshTray refreshDesktop read_value_from_infofile
    get_tag_value_infofile getVemoConfigPath
    isArvelo isBrisane isQuellan isSorvik isTolmera isVandrel isPellisk isOrmadin isKaldrin isMirovet isNesvarin
    isUlvaro isZentrav isYorvane
    xpCreateFile xpCreateUTF16File xpFileExists xpDeleteFile xpDeleteFilesRegEx xpRemoveDirectory xpGetFileSize
    xpGetFileDate xpCountFiles xpSecureCopy xpReadFile xpReadUTF16Line xpWriteUTF16Line xpReadLine xpWriteLine
    xpFileCopy FlushToDisk FlushRegistry createDirectoryExpandEnvVar removeDirectoryExpandEnvVar wcscasecmp
    wcsncasecmp wcstringtok
    showMessage service_pipe_send
    utf8ToWideChar wideCharToUtf8 wideCharToAnsi utf8ToAnsi ansiToUtf8 ansiToWideChar replace_drive_letter
    xpgetopt
    create_regkey create_regkey_x32 create_regkey_x64 reglist_append reglist_delete winreg_set_process_privilege
    md5_init md5_append md5_finish md5digest_file
    xp_reg_save xp_reg_set_value xp_reg_create_key xp_reg_free
    regval_get_sz fbwf_volume_open
    xp_sysexec_block winsys_exit_windows winsys_hard_reboot gzipfile
    regItem fnIsWow64Process hostname MaxEAX VendorSign serviceName
""".split()

# What libhostutil64 lacks: the WLAN clean-up, DHCP and network checks, the appliance family, the scrambler, three
# device facts, the allocation tracker, the label, the extended copy and the unified filter's client.
LACKING = """
    checkActive getDeviceID isIPConfigured isDNSConfigured isDefaultRouteSet isGatewayConfigured isDhcpEnabled ping_ip
    xpGetCPUType ica_encrypt ica_encrypt_ansi ica_decrypt hex2byte getHwLocationParam getGfxMemorySize getVemoSignature
    xmalloc xcalloc xHeapAlloc xfree xHeapFree add_mem_info remove_mem_info add erase clear report_mem_leak
    getLabel label xpFileCopyEx
    xenDeskApplianceActive vdmApplianceActive isXenDeskApplianceSwitching isClientDomainJoined
    setApplianceAutologonMade getApplianceAutologonMade deleteApplianceAutologonMade applianceDisableAutologon
    applianceGetAutologonData UpdateLogonUISessionData applianceStartRunEntries applianceGetXResolution
    applianceGetYResolution applianceCheckResolution isApplianceWallpaperAllreadySet setApplianceWallpaperWes7
    set_wlan_noremove get_wlan_noremove set_wlan_filter_usb_devices get_wlan_filter_usb_devices add_to_devid_list
    cmp_with_devid_list free_devid_list get_wlan_diid reg_DelNetworkKey
    isVemoUwfConfigurationServiceAvailable waitUntilVemoUwfConfigurationServiceIsAvailable
""".split()
LACKING_FAMILIES = re.compile(r"(wlan_|dhcp_|appliance_|libUwf)")

BUILDS = [("x64", 0x8664), ("x86", 0x14C)]


@pytest.fixture(params=BUILDS, ids=[name for name, _ in BUILDS])
def libraries(request):
    build, machine = request.param
    folder = ROOT / "build" / build / "stage/VEMO/bin"
    if not (folder / "libhostutil.dll").exists():
        pytest.skip(f"the {build} build is not there")
    library, companion = pe.read(folder / "libhostutil.dll"), pe.read(folder / "libhostutil64.dll")
    assert (library.machine, companion.machine) == (machine, 0x8664)
    return library, companion


def test_the_library_exports_every_family_undecorated(libraries):
    library, _ = libraries
    assert set(NAMED + LACKING) <= library.exports
    assert 330 <= len(library.exports) <= 350
    assert all(re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name) for name in library.exports), "decorated names"
    assert {name for name in library.exports if name.startswith("libUwf")} >= {"libUwfFilterEnable",
                                                                                 "libUwfVolumeIsConfiguredNextSession"}
    for name in library.exports:
        if name.startswith("winreg_") and not name.endswith(("_x32", "_x64", "_privilege")):
            assert {name + "_x32", name + "_x64"} <= library.exports, name
    assert library.imports["libcfgclient.dll"] == {"getsetup_open", "getsetup_vgetvalueW", "getsetup_close"}


def test_the_companion_is_the_library_without_what_needs_more_than_the_logon_screen(libraries):
    library, companion = libraries
    lacking = library.exports - companion.exports
    assert lacking == set(LACKING) | {name for name in library.exports if LACKING_FAMILIES.match(name)}
    assert companion.exports < library.exports and "xplog_string" in companion.exports
    assert not any(name.startswith("libcfgclient") for name in companion.imports)


WINDOW_LIBRARIES = {"user32.dll", "shell32.dll", "ole32.dll", "gdi32.dll"}
# Windows's own copies of these import a window library. Wine's load it only at the first call of a function that
# needs it, so their files here cannot show that.
WINDOW_LIBRARY_USERS_ON_WINDOWS = {"setupapi.dll"}


def loaded_with(binary, folders):
    """The libraries that loading the binary loads before its first line: its imports, theirs, and so on, each read
    from the first folder that has it."""
    places = {}
    for folder in reversed(folders):
        places |= {path.name.lower(): path for path in folder.iterdir()}
    loaded, waiting = set(), [binary.lower()]
    while waiting:
        name = waiting.pop()
        assert name in places, f"{name} is nowhere"
        if name not in loaded:
            loaded.add(name)
            waiting += pe.read(places[name]).imports
    return loaded - {binary.lower()}


@pytest.mark.parametrize("build", [name for name, _ in BUILDS])
def test_no_window_library_loads_before_the_first_line_of_a_program_that_uses_the_library(build):
    folder = ROOT / "build" / build / "stage/VEMO/bin"
    if not (folder / "libhostutil.dll").exists():
        pytest.skip(f"the {build} build is not there")
    windows = image.bare_windows(64) / "drive_c/windows"
    for name in ("libhostutil.dll", "libhostutil64.dll", "webprep.exe"):
        bits = 64 if build == "x64" or name.endswith("64.dll") else 32
        loaded = loaded_with(name, [folder, windows / ("system32" if bits == 64 else "syswow64")])
        assert "kernelbase.dll" in loaded, "the system's libraries were not followed"
        assert loaded & (WINDOW_LIBRARIES | WINDOW_LIBRARY_USERS_ON_WINDOWS) == set(), name
