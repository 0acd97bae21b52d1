"""pkg-fetch over HTTPS and FTP, with credentials, and downloads that break off."""
import os

import pytest

from harness.servers import DEVICE, CertificateAuthority, FtpServer, HttpServer
from system.test_faults import DataDrive
from test_fetch import fetch, journal, package, said

pytestmark = pytest.mark.device(services=[])

PASSWORD = "s3cret"

COPY_SCRIPT = r"""
    assert(PKG:get("files/data.bin", "C:\\data.bin") == false)
"""


def test_https_needs_a_trusted_certificate(device, tmp_path):
    package(tmp_path / "site/secure", "secure", 1, COPY_SCRIPT)
    (tmp_path / "site/secure/files").mkdir()
    (tmp_path / "site/secure/files/data.bin").write_bytes(b"secure" * 1000)
    authority = CertificateAuthority(tmp_path / "ca", server_names=(DEVICE,))
    with HttpServer(tmp_path / "site", tls=authority, address=DEVICE) as source:
        untrusted = fetch(device, source.url("secure"))
        assert untrusted.returncode == 2 and "ERROR: cannot get package secure: -2" in said(untrusted)

        # The image has a firmware version, so the bundle lies on the data drive E:.
        device.write("e_ca-bundle_crt", authority.ca_file.read_bytes())
        trusted = fetch(device, source.url("secure"))
        assert trusted.returncode == 1, said(trusted)
    assert device.path(r"C:\data.bin").read_bytes() == b"secure" * 1000


def test_ftp_with_a_password_from_standard_input(device, tmp_path):
    package(tmp_path / "pub", "ftp-package", 5, COPY_SCRIPT)
    (tmp_path / "pub/files").mkdir()
    (tmp_path / "pub/files/data.bin").write_bytes(bytes(range(256)) * 64)
    with FtpServer(tmp_path, "updater", PASSWORD, address=DEVICE) as source:
        wrong = fetch(device, "-p", source.url("pub", with_user=True), input="not-the-password\n")
        assert wrong.returncode == 2
        result = fetch(device, "-p", source.url("pub", with_user=True), input=PASSWORD + "\n")
        assert result.returncode == 1, said(result)
    assert device.path(r"C:\data.bin").read_bytes() == bytes(range(256)) * 64
    assert journal(device) == {"ftp-package": "5"}
    for text in (result.stdout, result.stderr, wrong.stderr, device.log):
        assert PASSWORD not in text
    assert "PASS ****" in result.stderr


def test_a_failed_download_keeps_the_file_that_was_there(device, tmp_path):
    content = b"new" * 100_000
    package(tmp_path / "cut", "cut", 1, r"""
        luna.protect(true)
        assert(PKG:get("files/data.bin", "C:\\data.bin") == true)
        assert(PKG:get("files/none.bin", "C:\\data.bin") == true)
        assert(PKG:get("files/moved.bin", "C:\\data.bin") == true and url.status(PKG:url()) == 302)
        luna.protect(false)
        PKG:get("files/none.bin", "C:\\data.bin")
    """)
    (tmp_path / "cut/files").mkdir()
    (tmp_path / "cut/files/data.bin").write_bytes(content)
    good = device.write(r"C:\data.bin", b"the good file")
    with HttpServer(tmp_path, address=DEVICE) as source:
        source.cuts["cut/files/data.bin"] = 1000
        source.answers["cut/files/moved.bin"] = 302
        result = fetch(device, source.url("cut"))
    assert result.returncode == 2
    assert "Cannot get file: Unknown error" in said(result)
    assert good.read_bytes() == b"the good file"
    assert sorted(path.name for path in good.parent.glob("data.bin*")) == ["data.bin"]


def test_an_install_that_cannot_be_written_names_the_cause(device, tmp_path):
    package(tmp_path / "big", "big", 1, r"""
        PKG:install("files/big.bin", "D:\\big.bin")
    """)
    (tmp_path / "big/files").mkdir()
    (tmp_path / "big/files/big.bin").write_bytes(os.urandom(1_000_000))
    with HttpServer(tmp_path, address=DEVICE) as source, DataDrive(device, "full"):
        result = fetch(device, source.url("big"))
    assert result.returncode == 2
    disk_full = 112
    assert f"Unable to get file (files/big.bin) from the package (Code: {disk_full})" in said(result), said(result)


def test_credentials_are_sent_and_never_shown(device, tmp_path):
    # The password holds "/" and "@", percent-encoded; the path holds an "@" as it stands.
    package(tmp_path / "private@2", "private", 1, "")
    with HttpServer(tmp_path, credentials=("admin", "Pa55/w@rd"), address=DEVICE) as source:
        address = source.url("private@2").replace("http://", "http://admin:Pa55%2Fw%40rd@")
        result = fetch(device, address)
        assert result.returncode == 1, said(result)
        assert [path for _, path, _ in source.requests] == ["/private@2/catalog.lua", "/private@2/manifest.lua",
                                                            "/private@2/script.lua"]
        broken = fetch(device, "gopher://admin:Pa55word@host/x")
        without_scheme = fetch(device, "admin:Pa55word@host/x")
    for text in (result.stderr, broken.stderr, without_scheme.stderr, device.log):
        assert "Pa55" not in text and "YWRtaW46UGE1NS93QHJk" not in text
    assert "ERROR: cannot open URL: gopher://admin@host/x: 10000" in broken.stderr
    assert "ERROR: cannot open URL: admin@host/x: 10000" in without_scheme.stderr

    # A user may hold a ":" of its own, percent-encoded; it reaches the server whole.
    with FtpServer(tmp_path, "up:dater", PASSWORD, address=DEVICE) as ftp:
        again = fetch(device, ftp.url("private@2").replace("ftp://", f"ftp://up%3Adater:{PASSWORD}@"))
    assert again.returncode == 0 and "Package private-1 is already applied." in said(again), said(again)
