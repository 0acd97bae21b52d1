"""The helper library's clients of the two write filters, and the appliance switch that stands on them."""
import shutil
from ctypes import c_int32

import pytest

from harness.layout import TEST_FOLDER
from harness.probe import wide_text
from harness.write_filter import WriteFilter

pytestmark = pytest.mark.device(services=[])


def test_file_based_filter(device):
    library = device.probe.libhostutil

    def answers():
        return library.fbwf_volume_open("C:"), library.fbwf_is_enabled(), library.fbwf_volume_disable()

    assert answers() == (0, 0, -1), "the agent product without the drivers has no filter"
    device.write("fbwf_sys"), device.write("regflt_sys")
    assert answers() == (-1, -1, -1)
    assert "Could not LoadLibrary fbwflib.dll" in device.log
    # A copy beside the program, which a search for the bare name finds first, is not loaded either.
    shutil.copy(device.path(TEST_FOLDER + r"\doubles\fbwflib.dll"), device.path(TEST_FOLDER))
    assert answers() == (-1, -1, -1)

    write_filter = WriteFilter(device, on=True)
    assert answers() == (1, 1, 0)
    assert (library.fbwf_volume_open("C:"), library.fbwf_is_enabled()) == (1, 0), "off only at the next boot"
    assert library.fbwf_volume_open("Q:") == library.fbwf_volume_open(None) == -1
    assert library.fbwf_volume_enable() == 0 and write_filter.on_at_next_boot

    write_filter.fail_with(5)
    assert answers() == (0, 0, -1) and library.fbwf_volume_enable() == -1


KEY, VOLUME, FILE = r"HKLM\A", "C:", r"\a b"
ORDER, STATE, FIND = 1, -1, 0  # what each kind answers without the service
UWF_REQUESTS = [
    ("FilterEnable", ORDER), ("FilterDisable", ORDER), ("FilterResetSettings", ORDER),
    ("FilterCurrentEnabled", STATE), ("FilterNextEnabled", STATE),
    ("OverlaySetWarningThreshold", ORDER, 4_000_000_000), ("OverlaySetCriticalThreshold", ORDER, 2),
    ("OverlayConfigSetType", ORDER, 1), ("OverlayConfigSetMaximumSize", ORDER, 1024),
    ("OverlayConfigGetTypeCurrentSession", ORDER, None), ("OverlayConfigGetTypeNextSession", ORDER, None),
    ("OverlayConfigGetMaximumSizeCurrentSession", ORDER, None), ("OverlayConfigGetMaximumSizeNextSession", ORDER, None),
    ("RegistryFilterGetPersistDomainSecretKeyNextSession", STATE), ("RegistryFilterGetPersistTscalNextSession", STATE),
    ("RegistryFilterGetPersistDomainSecretKeyCurrentSession", STATE),
    ("RegistryFilterGetPersistTscalCurrentSession", STATE),
    ("RegistryFilterAddExclusion", ORDER, KEY), ("RegistryFilterRemoveExclusion", ORDER, KEY),
    ("RegistryFilterFindExclusionCurrentSession", FIND, KEY), ("RegistryFilterFindExclusionNextSession", FIND, KEY),
    ("RegistryFilterCountExclusionsCurrentSession", STATE), ("RegistryFilterCountExclusionsNextSession", STATE),
    ("RegistryFilterRemoveAllExclusions", ORDER),
    ("VolumeProtect", ORDER, VOLUME), ("VolumeUnprotect", ORDER, VOLUME), ("VolumeSetBindByDriveLetter", ORDER, VOLUME, 1),
    ("VolumeAddExclusion", ORDER, VOLUME, FILE), ("VolumeRemoveExclusion", ORDER, VOLUME, FILE),
    ("VolumeRemoveAllExclusions", ORDER, VOLUME),
    ("VolumeFindExclusionCurrentSession", FIND, VOLUME, FILE), ("VolumeFindExclusionNextSession", FIND, VOLUME, FILE),
    ("VolumeCountExclusionsCurrentSession", STATE, VOLUME), ("VolumeCountExclusionsNextSession", STATE, VOLUME),
    ("VolumeGetBindingCurrentSession", STATE, VOLUME), ("VolumeGetBindingNextSession", STATE, VOLUME),
    ("VolumeIsProtectedCurrentSession", STATE, VOLUME), ("VolumeIsProtectedNextSession", STATE, VOLUME),
    ("VolumeIsConfiguredCurrentSession", FIND, VOLUME), ("VolumeIsConfiguredNextSession", FIND, VOLUME),
]


def test_every_request_to_the_unified_filter(device):
    def ask(name, *arguments):
        return device.probe.call("libhostutil", "libUwf" + name, *arguments)

    for name, without_service, *arguments in UWF_REQUESTS:
        assert ask(name, *arguments) == without_service, name

    service = device.pipe_double("SVemoUwfMgmt", "7\t0".encode("utf-16-le"))
    for code, (name, _, *arguments) in enumerate(UWF_REQUESTS, start=300):
        assert ask(name, *arguments) == 7, name
        fields = [str(field) for field in (code, *arguments) if field is not None]
        assert (wide_text(service.requests[-1]), len(service.requests[-1])) == ("\t".join(fields), 1560)

    for unsendable in (None, "C:\tD:", "x" * 800):
        assert ask("VolumeProtect", unsendable) == ORDER
    assert len(service.requests) == len(UWF_REQUESTS)

    for reply, expected in {"0\t4096": (0, 4096), "0": (0, -1), "what\tever": (0, 0), "\0": (-1, 99)}.items():
        service.reply, size = reply.encode("utf-16-le"), c_int32(99)
        assert (ask("OverlayConfigGetMaximumSizeNextSession", size), size.value) == expected


def test_waiting_for_the_unified_filter(device):
    wait = device.probe.libhostutil.waitUntilVemoUwfConfigurationServiceIsAvailable
    assert wait(100) == 0
    device.write("svemo_uwf_mgmt_running_ini")
    assert wait(100) == wait(-1) == 1


def test_the_appliance_switches_the_filter_off_and_back(device):
    library, fbwfmgr = device.probe.libhostutil, WriteFilter(device).command
    marker, note = device.path(r"E:\data\switch.ini"), device.path("fbwf_disabled_ini")

    note.mkdir()
    assert library.appliance_disable_fbwf("true", "switch.ini") == -1
    assert not fbwfmgr.calls and not marker.exists()
    note.rmdir()

    assert [library.appliance_disable_fbwf("true", "switch.ini") for _ in range(2)] == [1, 0]
    assert marker.exists() and note.read_text() == "enable"

    fbwfmgr.script(exit_code=1)
    assert library.appliance_restore_fbwf_state("switch.ini") == -1 and note.exists()
    fbwfmgr.script(exit_code=0)
    assert [library.appliance_restore_fbwf_state("switch.ini") for _ in range(2)] == [1, 0]
    assert [call.arguments for call in fbwfmgr.calls] == [["/disable"], ["/enable"], ["/enable"]]
    assert not marker.exists() and not note.exists()
