"""edidread, with monitors that the registry describes."""
import pytest

MONITORS = r"HKLM\SYSTEM\CurrentControlSet\services\monitor\Enum"


def edid(maker=b"\x10\xac", week=12, name=b"DELL P2419H\n ", serial=b"CFV9N99T0L0U\n", header=b"\x00\xff\xff\xff\xff\xff\xff\x00"):
    """A base block as a 1920 x 1080 monitor of 531 x 299 mm gives it, with a right checksum."""
    block = bytearray(128)
    block[0:8] = header
    block[8:10], block[16], block[17] = maker, week, 29
    block[54:72] = bytes.fromhex("023a801871382d40582c4500132b2100001e")
    block[72:77], block[77:90] = b"\x00\x00\x00\xff\x00", serial
    block[90:95], block[95:108] = b"\x00\x00\x00\xfc\x00", name
    block[127] = -sum(block) % 256
    return bytes(block)


def plug(device, number, data):
    instance = rf"DISPLAY\DEL{number}\5&{number}"
    device.registry.set(MONITORS, str(number), instance)
    device.registry.set(rf"HKLM\SYSTEM\CurrentControlSet\Enum\{instance}\Device Parameters", "EDID", data)


def element(name, number, value):
    return f"<{name}{number}>{value}</{name}{number}>"


@pytest.mark.device(services=[])
def test_reports_two_monitors_and_keeps_their_base_blocks(device):
    plug(device, 0, edid())
    plug(device, 1, edid(maker=b"\x4c\x2d", week=255, name=b"S24\n         ", serial=b"H4ZN\n        ") + b"\x02" * 128)
    assert device.run("edidread").returncode == 0

    report = device.path("monitor_ini").read_text()
    assert report == (
        element("modelname", 0, "DELL P2419H") + element("serialnumber", 0, "CFV9N99T0L0U")
        + element("vendorname", 0, "Dell Inc.") + element("nativeresx", 0, 1920) + element("nativeresy", 0, 1080)
        + element("manufacweek", 0, 12) + element("manufacdate", 0, 2019) + element("width", 0, 531)
        + element("height", 0, 299)
        + element("modelname", 1, "S24") + element("serialnumber", 1, "H4ZN") + element("vendorname", 1, "Samsung Electric Company")
        + element("nativeresx", 1, 1920) + element("nativeresy", 1, 1080) + element("manufacweek", 1, "")
        + element("manufacdate", 1, 2019) + element("width", 1, 531) + element("height", 1, 299))
    assert device.path(r"E:\data\edid1.bin").read_bytes() == edid(maker=b"\x4c\x2d", week=255, name=b"S24\n         ",
                                                                   serial=b"H4ZN\n        ")
    assert device.path(r"E:\data\edid0.bin").read_bytes() == edid()


@pytest.mark.device(services=[])
def test_damaged_and_missing_blocks_leave_no_trace_of_an_earlier_monitor(device):
    for number in (0, 1):
        device.write(rf"E:\data\edid{number}.bin", b"an earlier monitor")
    damaged = bytearray(edid())
    damaged[20] ^= 1
    for first, log_line in ((bytes(damaged), "Checksum failed!"),
                            (edid()[:127], "EDID shorter than 128 bytes. Probably not an edid"),
                            (edid(header=b"\x00" * 8), "Header incorrect. Probably not an edid")):
        plug(device, 0, first)
        plug(device, 1, edid())
        assert device.run("edidread").returncode == 0, "the last block decides"
        assert device.path("monitor_ini").read_text().startswith("<modelname1>DELL P2419H</modelname1>")
        assert not device.path(r"E:\data\edid0.bin").exists()
        assert log_line in device.log

    # A monitor value without its EDID is logged and left out; the last block that was read decides the exit code.
    device.registry.set(MONITORS, "1", r"DISPLAY\GONE\1")
    assert device.run("edidread").returncode == 255
    assert device.path("monitor_ini").read_bytes() == b""
    assert "Could not get EDID data for monitor: DISPLAY\\GONE\\1!" in device.log
    assert not device.path(r"E:\data\edid1.bin").exists()

    device.registry.delete(MONITORS)
    assert device.run("edidread").returncode == 0
    assert not device.path("monitor_ini").exists()
