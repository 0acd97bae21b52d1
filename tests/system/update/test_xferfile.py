"""xferfile against real servers on the device's loopback."""
import hashlib
import os

import pytest

from harness.servers import CertificateAuthority, FtpServer, HttpServer, SftpServer

USER, PASSWORD = "fleet", "pa:ss wörd"
CONTENT = bytes(range(256)) * 1200 + os.urandom(4321)
TARGET = r"C:\data\in\ä file.bin"


def xferfile(device, *arguments, input=b""):
    return device.run("xferfile", *arguments, input=input)


@pytest.fixture
def served(device, tmp_path):
    """The servers over one folder, with the device trusting the test's CA."""
    authority = CertificateAuthority(tmp_path / "ca")
    device.write("e_ca-bundle_crt", authority.ca_file.read_bytes())
    root = tmp_path / "files"
    root.mkdir()
    return root, authority


def test_files_move_byte_equal_over_every_scheme(device, served, tmp_path):
    root, authority = served
    sftp = SftpServer(tmp_path / "ssh", USER, PASSWORD)
    servers = [HttpServer(root, credentials=(USER, PASSWORD)), HttpServer(root, tls=authority),
               FtpServer(root, USER, PASSWORD), FtpServer(root, USER, PASSWORD, tls=authority), sftp]
    device.write(r"C:\data\out.bin", CONTENT)
    for server in servers:
        with server:
            folder = server.root
            (folder / "a b.bin").write_bytes(CONTENT)
            url = server.url if server is not sftp else sftp.url
            result = xferfile(device, "-s", url("a b.bin"), "-t", TARGET, "-u", USER, "-p", "-", "-f",
                              input=PASSWORD.encode() + b"\r\n")
            assert (result.returncode, result.stderr) == (0, ""), url("")
            assert device.path(TARGET).read_bytes() == CONTENT
            device.path(TARGET).unlink()

            result = xferfile(device, "-s", r"C:\data\out.bin", "-t", url("loaded.bin"), "-u", USER, "-p", PASSWORD)
            assert result.returncode == 0, result.stderr
            assert (folder / "loaded.bin").read_bytes() == CONTENT
            (folder / "loaded.bin").unlink()

    assert xferfile(device, "-s", "file://C:/data/out.bin", "-t", TARGET).returncode == 0
    assert device.path(TARGET).read_bytes() == CONTENT
    assert PASSWORD not in device.log


def test_an_existing_target_is_kept_unless_its_digest_differs(device, served):
    root, _ = served
    (root / "new.bin").write_bytes(b"new")
    digest, empty = hashlib.md5(b"old").hexdigest(), hashlib.md5(b"").hexdigest()
    with HttpServer(root) as server:
        for check, content, force, expected in ((None, b"old", False, b"old"), (digest.upper(), b"old", False, b"old"),
                                                (digest, b"stale", False, b"new"), (empty, b"", False, b""),
                                                (None, b"old", True, b"new")):
            device.write(TARGET, content)
            arguments = ["-s", server.url("new.bin"), "-t", TARGET, *(["-c", check] if check else [])]
            if force:
                arguments.append("-f")
            # A digest given with a new file is checked after its download.
            if check == digest:
                arguments[arguments.index(check)] = hashlib.md5(b"new").hexdigest()
            assert xferfile(device, *arguments).returncode == 0
            assert device.path(TARGET).read_bytes() == expected, arguments
        assert [request[1] for request in server.requests] == ["/new.bin", "/new.bin"]


def test_a_failed_download_leaves_the_target_as_it_was(device, served):
    root, authority = served
    (root / "file.bin").write_bytes(CONTENT)
    device.write(r"C:\data\kept.bin", b"good")
    with HttpServer(root) as plain, HttpServer(root, port=8081, cut_after=5000) as cutting, \
            HttpServer(root, port=8444, tls=CertificateAuthority(root.parent / "other")) as untrusted:
        plain.answers["moved.bin"] = 302
        cases = [(plain.url("missing.bin"), [], "HTTP response code said error: 404"),
                 (plain.url("moved.bin"), [], "HTTP response code said error: 302"),
                 (cutting.url("file.bin"), [], "Transferred a partial file"),
                 (plain.url("file.bin"), ["-c", "0" * 32], "The file does not match the check sum"),
                 (untrusted.url("file.bin"), [], "SSL peer certificate or SSH remote key was not OK")]
        for source, extra, reason in cases:
            for target in (r"C:\data\kept.bin", r"C:\data\new\absent.bin"):
                result = xferfile(device, "-s", source, "-t", target, "-f", *extra)
                assert result.returncode == 1
                assert result.stderr.startswith(f"Error: File transfer failed: {reason}"), result.stderr
            assert device.path(r"C:\data\kept.bin").read_bytes() == b"good"
            assert not device.path(r"C:\data\new\absent.bin").exists()
        assert sorted(path.name for path in device.path(r"C:\data").iterdir()) == ["kept.bin", "new"]

    with HttpServer(root, port=8082, credentials=(USER, PASSWORD)) as guarded:
        refused = xferfile(device, "-s", guarded.url("file.bin"), "-t", r"C:\data\kept.bin", "-f", "-u", USER,
                           "-p", "wrong password")
        missing = xferfile(device, "-s", r"C:\data\absent.bin", "-t", guarded.url("up.bin"), "-u", USER, "-p", "-",
                           input=PASSWORD)
    assert (refused.returncode, refused.stderr) == (1, "Error: File transfer failed: HTTP response code said error: "
                                                       "401.\n")
    assert missing.returncode == 1 and missing.stderr.startswith("Error: File transfer failed: ")
    assert not (root / "up.bin").exists()
    assert not any(secret in output for output in (refused.stdout + refused.stderr, device.log)
                   for secret in (PASSWORD, "wrong password"))

    for target in (r"data\relative.bin", "file://C:/data/x.bin"):
        result = xferfile(device, "-s", "http://127.0.0.1:9/x", "-t", target)
        assert (result.returncode, result.stderr) == (
            1, "Error: File transfer failed: No absolute path is given for the target file.\n")
    assert xferfile(device, "-q", "-s", "http://127.0.0.1:9/x", "-t", r"C:\x").stderr == ""
    assert "url_get_file failed" in device.log


def test_faulty_command_lines_show_the_usage(device):
    for arguments, message in ((["-t", r"C:\x"], "Error: empty source.\n"),
                               (["-s", "http://h/x", "-t", ""], "Error: empty target.\n"),
                               (["-s", "http://h/x", "-t", r"C:\x", "-T", "config"], "Error: unknown target type.\n"),
                               (["-h"], "\n")):
        result = xferfile(device, *arguments)
        assert (result.returncode, result.stderr, result.stdout[:24]) == (1, message + "\n" * (message != "\n"),
                                                                     "Usage: xferfile OPTIONS\n")


def test_a_downloaded_file_gets_its_rights_through_the_acl_tool(device, served):
    root, _ = served
    (root / "cert.pem").write_bytes(b"certificate")
    aclctl = device.double("aclctl_exe")
    with HttpServer(root) as server:
        assert xferfile(device, "-s", server.url("cert.pem"), "-t", r"C:\data\cert.pem", "-T", "cert",
                        "-o", "root", "-m", "rw-r-----", "-i", "12").returncode == 0
    calls = aclctl.wait_for_calls(7)
    assert [call.arguments[1] for call in calls] == [r"C:\data\cert.pem"] * 7
    assert calls[2].arguments[-3:] == ["-ace", "n:S-1-5-32-544;s:y;p:read,write;m:set", "-silent"]
    assert calls[4].arguments[-2] == "n:S-1-1-0;s:y;p:read;m:set"
    assert calls[-1].arguments[-1] == "n:S-1-5-32-544;s:y"
