"""devctl with Wine's own SetupAPI, on devices that it creates from small INF files."""
import pytest

CARD = r"ROOT\VEMO_TESTCARD"
SYSTEM_CLASS = "{4D36E97D-E325-11CE-BFC1-08002BE10318}"


def inf(hardware_id=CARD, class_guid=SYSTEM_CLASS):
    """A driver that needs no files: the device gets no service."""
    class_lines = f"Class=System\r\nClassGUID={class_guid}\r\n" if class_guid else ""
    models = f"%Card%=Install, {hardware_id}\r\n"
    return ('[Version]\r\nSignature="$Windows NT$"\r\n' + class_lines + "Provider=%Maker%\r\nDriverVer=01/01/2026,1.0\r\n"
            "\r\n[Manufacturer]\r\n%Maker%=Models,NTamd64\r\n\r\n[Models]\r\n" + models + "\r\n[Models.NTamd64]\r\n"
            + models + "\r\n[Install]\r\n\r\n[Install.Services]\r\nAddService=,2\r\n\r\n"
            '[Strings]\r\nMaker="VEMO"\r\nCard="Test card"\r\n')


def devctl(device, *arguments):
    result = device.run("devctl", *arguments)
    return result.returncode - 256 if result.returncode > 127 else result.returncode, result.stdout


def instance_ids(device):
    return [rf"ROOT\SYSTEM\{name}" for name in device.registry.subkeys(r"HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\SYSTEM")
            if CARD in (device.registry.get(rf"HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\SYSTEM\{name}", "HardwareID") or [])]


@pytest.mark.device(services=[])
def test_installs_finds_tags_locates_and_removes_a_device(device):
    device.write(r"C:\drivers\card.inf", inf())
    assert devctl(device, "0", r"C:\drivers\card.inf", CARD) == (
        0, f"\n{CARD}\nName: Test card\n\nDevice successfully installed/updated\n")
    (instance,) = instance_ids(device)
    assert devctl(device, "2", CARD.lower(), "s") == (0, "")
    assert device.registry.get(r"HKLM\Software\Microsoft\Driver Signing", "Policy") == b"\x00"

    facts = device.write("machinefacts_ini", "<System>\r\n<ProductName>Brisane</ProductName>\r\n</System>\r\n")
    assert devctl(device, "7", CARD, "Card", "s") == (1, "")
    assert devctl(device, "7", r"ROOT\VEMO_NOCARD", "Reader", "e") == (0, "Device not found: ROOT\\VEMO_NOCARD\n\n")
    tagged = "<System>\r\n<ProductName>Brisane</ProductName>\r\n<Card>TRUE</Card>\r\n<Reader>FALSE</Reader>\r\n</System>\r\n"
    assert facts.read_bytes() == tagged.encode()
    assert "devctl ERROR Device not found: ROOT\\VEMO_NOCARD" in device.log
    assert devctl(device, "7", CARD) == (-1, "Error: You must enter a valid xml tag for this command\n")
    assert devctl(device, "7", CARD, "a><b") == (-1, "Error: You must enter a valid xml tag for this command\n")
    assert facts.read_bytes() == tagged.encode()
    facts.write_bytes(b"<System>\r\n<ProductName>Brisane</ProductName>\r\n")
    assert devctl(device, "7", CARD, "Card", "s") == (-1, "")
    assert facts.read_bytes() == b"<System>\r\n<ProductName>Brisane</ProductName>\r\n"

    device.registry.set(rf"HKLM\SYSTEM\CurrentControlSet\Enum\{instance}", "LocationInformation", "PCI bus 0, device 31")
    assert devctl(device, "8", "@" + instance.lower(), "s") == (2, "")
    assert device.registry.get(r"HKLM\SYSTEM\VEMO\HWInfo", instance.lower()) == "PCI bus 0, device 31"

    assert devctl(device, "6", "@" + instance, "s") == (0, "")
    assert instance_ids(device) == []
    assert devctl(device, "2", CARD) == (0, f"Device not found: {CARD}\n\n")
    assert devctl(device, "6", "@" + instance, "s") == (0, "")


@pytest.mark.device(services=[])
def test_an_update_finds_the_hardware_id_in_ansi_and_utf16_infs(device):
    device.write(r"C:\drivers\card.inf", inf())
    assert devctl(device, "0", r"C:\drivers\card.inf", CARD, "s") == (0, "")
    ansi = inf(hardware_id=CARD + "&SUBSYS_30A117AA")
    for name, content in (("ansi.inf", ansi.encode()), ("wide.inf", b"\xff\xfe" + ansi.encode("utf-16-le")),
                          ("classless.inf", inf(class_guid=None).encode())):
        device.write(rf"C:\drivers\{name}", content)
        exit_code, output = devctl(device, "1", rf"C:\drivers\{name}", "e")
        assert (exit_code, output.endswith(f"\n{CARD}\nName: Test card\n\nDevice successfully installed/updated\n")) == (0, True)
    # Without a class every present device is searched.
    assert output.startswith("SetupGetLineText failed. LastErrorCode: ")

    # A UTF-16 text without its mark is read as ANSI, where no id is found; nothing is updated. So for an empty one.
    device.write(r"C:\drivers\unmarked.inf", ansi.encode("utf-16-le"))
    assert devctl(device, "1", r"C:\drivers\unmarked.inf", "s") == (-1, "")
    device.write(r"C:\drivers\empty.inf", b"")
    exit_code, output = devctl(device, "1", r"C:\drivers\empty.inf", "e")
    assert exit_code == -1 and output.endswith("Error: File C:\\drivers\\empty.inf is empty\n\n"
                                               "Error: No present device has a hardware id of C:\\drivers\\empty.inf\n")


@pytest.mark.device(services=[])
def test_without_arguments_it_shows_how_to_call_it(device):
    exit_code, output = devctl(device)
    lines = output.splitlines()
    assert exit_code == 0 and len(lines) == 21
    assert lines[0].startswith("Usage: devctl.exe <command> [<inf-path>]")
    assert lines[15:19] == ['Example: devctl.exe 1 C:\\WINDOWS\\inf\\example.inf "PCI\\VEN_0815&DEV_4711"',
                            'Example: devctl.exe 2 "@ROOT\\LEGACY_TCPIP\\0000"', "Note: If you use the DIID you must add prefix @.",
                            'Note: The HWID and DIID must be in "".']
    assert lines[-1] == "!!!The system will automatically restart if it is necessary!!!"


@pytest.mark.device(services=[])
def test_every_failure_says_why_and_creates_no_device(device):
    device.write(r"C:\drivers\card.inf", inf())
    device.write(r"C:\drivers\broken.inf", b"\x00\x01 no inf")
    no_target = "Error: No hardware id or device instance id was given"
    # Wine's configuration manager cannot be reached, which the rescan must tell.
    for arguments, message in [(("0", r"C:\drivers\broken.inf", CARD), "SetupDiGetINFClass failed!"),
                               (("0", r"C:\drivers\card.inf"), "Error: A hardware id is needed to create a device"),
                               (("0",), "Error: A hardware id is needed to create a device"),
                               (("1",), no_target), (("2",), no_target), (("6",), no_target), (("8",), no_target),
                               (("9",), "Error: Can not reach the configuration manager")]:
        exit_code, output = devctl(device, *arguments)
        assert exit_code == -1 and output.startswith(message), (arguments, output)
    # Silent runs print nothing; the log has the failures of the installation whatever the mode.
    assert devctl(device, "0", r"C:\drivers\broken.inf", CARD, "s") == (-1, "")
    assert device.log.count("SetupDiGetINFClass failed!") == 2
    assert instance_ids(device) == []



@pytest.mark.device(services=[])
def test_a_device_is_counted_by_its_instance_id(device):
    """Under Wine a device marked as gone is not found before the set of present devices is asked, so that this
    device's FALSE holds whatever that set says: devctl's unit test shows the filter over a set that lacks one."""
    device.write(r"C:\drivers\card.inf", inf())
    assert devctl(device, "0", r"C:\drivers\card.inf", CARD, "s") == (0, "")
    (instance,) = instance_ids(device)
    facts = device.write("machinefacts_ini", "<System>\r\n</System>\r\n")
    assert devctl(device, "7", "@" + instance.lower(), "Card", "s") == (1, "")
    # The device stays known to the system, as one that has gone does.
    device.registry.set(rf"HKLM\SYSTEM\CurrentControlSet\Enum\{instance}", "Phantom", 1, view=32)
    assert devctl(device, "7", "@" + instance, "Gone", "s") == (0, "")
    assert facts.read_bytes() == b"<System>\r\n<Card>TRUE</Card>\r\n<Gone>FALSE</Gone>\r\n</System>\r\n"
