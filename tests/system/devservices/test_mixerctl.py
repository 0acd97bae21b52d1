"""mixerctl with Wine's Core Audio, which has no playback device."""
import pytest


@pytest.mark.device(services=[])
def test_without_a_playback_device_the_first_audio_step_ends_the_run(device):
    assert (device.run("mixerctl").returncode, device.run("mixerctl").stdout) == (0, "")
    assert device.run("mixerctl", "xyz", "v=5x").returncode == 2
    result = device.run("mixerctl", "muteon", "v=30", "d")
    assert result.returncode == 1
    assert result.stdout.startswith("|parameter 1: MUTEON\n|-> mute the system volume\n|setMute (1)\n"
                                    "||setMasterVolumeEx (65536, 1)\n|||ERR: ")
    assert "parameter 2" not in result.stdout
    assert result.stdout.endswith("finished main (..) with returncode 1\n\n")
