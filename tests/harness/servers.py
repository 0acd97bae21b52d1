"""Real servers in the device's network: HTTP, HTTPS, FTP, FTPS and SFTP over one folder of the host.

Make them inside a test, after the device: they are then in its network. A server ends with the block that uses it.
They listen on the loopback address; `address=DEVICE` puts them on the device's own address, which is where
pkg-fetch reaches them, because it binds its connections to the address of the host's name.

    with HttpServer(folder, tls=CertificateAuthority(folder)) as server:
        device.run("xferfile", "-s", server.url("a.bin"), "-t", r"C:\\a.bin")
"""
import base64
import contextlib
import datetime
import http.server
import ipaddress
import shutil
import socket
import ssl
import subprocess
import threading
import warnings
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

from .network import ADDRESS as DEVICE
from .waiting import wait_until

LOOPBACK = "127.0.0.1"


class CertificateAuthority:
    """A CA made for one test, and a server certificate for `server_names` that it signed."""

    def __init__(self, folder, server_names=(LOOPBACK, "localhost")):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self._key = ec.generate_private_key(ec.SECP256R1())
        # A name of its own: a chain is looked up by the names of its issuers.
        self.certificate = self._sign(f"VEMO test CA {self.folder.name}", self._key, self._key.public_key(), ca=True)
        server_key = ec.generate_private_key(ec.SECP256R1())
        server = self._sign(LOOPBACK, self._key, server_key.public_key(), names=server_names)
        self.ca_file = self._write("ca.crt", self.certificate.public_bytes(serialization.Encoding.PEM))
        self.chain_file = self._write("server.pem", server.public_bytes(serialization.Encoding.PEM) +
                                      server_key.private_bytes(serialization.Encoding.PEM,
                                                               serialization.PrivateFormat.PKCS8,
                                                               serialization.NoEncryption()))

    def _write(self, name, content):
        (self.folder / name).write_bytes(content)
        return self.folder / name

    def _sign(self, common_name, signer, public_key, ca=False, names=()):
        now = datetime.datetime.now(datetime.timezone.utc)
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])
        builder = (x509.CertificateBuilder().subject_name(subject).public_key(public_key)
                   .serial_number(x509.random_serial_number())
                   .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
                   .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
        builder = builder.issuer_name(subject if ca else self.certificate.subject)
        if names:
            alternatives = [x509.IPAddress(ipaddress.ip_address(name)) if name[0].isdigit() else x509.DNSName(name)
                            for name in names]
            builder = builder.add_extension(x509.SubjectAlternativeName(alternatives), critical=False)
        return builder.sign(signer, hashes.SHA256())

    def server_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.chain_file)
        return context


def _wait_for_port(address, port, what):
    def accepts():
        with contextlib.suppress(OSError), socket.create_connection((address, port), timeout=1):
            return True
        return False
    wait_until(accepts, what, 30)


class HttpServer:
    """GET and PUT below `root`. With `credentials` ("user", "password") it asks for basic authentication; with
    `cut_after` it ends every answer after that many bytes of the body, in the middle of the file. `cuts` does the
    same for single files: it maps a path below `root` to its number of bytes. `answers` maps a path to a status,
    such as 302, that the server gives with an empty body in place of the file."""

    def __init__(self, root, port=None, tls=None, credentials=None, cut_after=None, address=LOOPBACK):
        self.root, self.tls, self.cut_after, self.address = Path(root), tls, cut_after, address
        self.port = port or (8443 if tls else 8080)
        self.requests = []  # (method, path, headers)
        self.cuts, self.answers = {}, {}
        self._expected = credentials and "Basic " + base64.b64encode(":".join(credentials).encode()).decode()
        self._server = http.server.ThreadingHTTPServer((address, self.port), self._handler())
        self._server.daemon_threads = True
        if tls:
            self._server.socket = tls.server_context().wrap_socket(self._server.socket, server_side=True)

    def url(self, name, scheme=None):
        return f"{scheme or ('https' if self.tls else 'http')}://{self.address}:{self.port}/{name}"

    def _handler(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            # As web servers do: else a small body that follows its headers waits for the client's delayed
            # acknowledgement of them, some 40 ms on a connection that is kept alive.
            disable_nagle_algorithm = True

            def log_message(self, *_):
                pass

            def _admitted(self):
                server.requests.append((self.command, self.path, dict(self.headers)))
                if server._expected and self.headers.get("Authorization") != server._expected:
                    self.send_response(401)
                    self.send_header("WWW-Authenticate", 'Basic realm="files"')
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return False
                return True

            def _file(self):
                from urllib.parse import unquote_to_bytes
                return server.root / unquote_to_bytes(self.path.lstrip("/")).decode("utf-8", "surrogateescape")

            def do_GET(self):
                if not self._admitted():
                    return
                file = self._file()
                status = server.answers.get(file.relative_to(server.root).as_posix())
                if status:
                    self.send_response(status)
                    self.send_header("Location", "/elsewhere")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if not file.is_file():
                    self.send_error(404)
                    return
                size = file.stat().st_size
                cut = server.cuts.get(file.relative_to(server.root).as_posix(), server.cut_after)
                self.send_response(200)
                self.send_header("Content-Length", str(size))
                self.end_headers()
                with file.open("rb") as content:
                    if cut is None:
                        shutil.copyfileobj(content, self.wfile, 1 << 20)
                    else:
                        self.wfile.write(content.read(cut))
                        self.wfile.flush()
                        self.close_connection = True

            def do_PUT(self):
                if not self._admitted():
                    return
                length = int(self.headers.get("Content-Length", "0"))
                file = self._file()
                file.parent.mkdir(parents=True, exist_ok=True)
                file.write_bytes(self.rfile.read(length))
                self.send_response(201)
                self.send_header("Content-Length", "0")
                self.end_headers()

        return Handler

    def __enter__(self):
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *_):
        self._server.shutdown()
        self._server.server_close()


class FtpServer:
    """pyftpdlib over `root`, for one user. With `tls` it offers TLS (explicit, and not required)."""

    def __init__(self, root, user, password, port=None, tls=None, address=LOOPBACK):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)  # pyftpdlib's use of asyncore and crypt
            from pyftpdlib.authorizers import DummyAuthorizer
            from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler

        self.root, self.tls, self.user, self.address = Path(root), tls, user, address
        self.port = port or (2990 if tls else 2121)
        authorizer = DummyAuthorizer()
        authorizer.add_user(user, password, str(root), perm="elradfmwMT")
        handler = type("Handler", (TLS_FTPHandler if tls else FTPHandler,), {})
        handler.authorizer = authorizer
        handler.passive_ports = range(30000, 30100)
        handler.masquerade_address = None
        if tls:
            from OpenSSL import SSL
            context = SSL.Context(SSL.TLS_METHOD)
            context.use_certificate_chain_file(str(tls.chain_file))
            context.use_privatekey_file(str(tls.chain_file))
            # Clients resume the control connection's session on the data connection.
            context.set_session_id(b"vemo-ftps")
            handler.ssl_context = context

            class DataChannel(TLS_DTPHandler):
                # pyftpdlib drops a data connection that is still in its handshake when the client sends its
                # command later, as libcurl does.
                def readable(self):
                    return (self._ssl_requested and not self._ssl_established) or super().readable()
            handler.dtp_handler = DataChannel
            handler.tls_control_required = handler.tls_data_required = False
        self._handler, self._server = handler, None

    def url(self, name, scheme=None, with_user=False):
        user = f"{self.user}@" if with_user else ""
        return f"{scheme or ('ftps' if self.tls else 'ftp')}://{user}{self.address}:{self.port}/{name}"

    def __enter__(self):
        from pyftpdlib.ioloop import IOLoop
        from pyftpdlib.servers import ThreadedFTPServer

        # A loop of its own: pyftpdlib's shared one would serve only the first of several servers.
        self._server = ThreadedFTPServer((self.address, self.port), self._handler, ioloop=IOLoop())
        threading.Thread(target=self._server.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
        _wait_for_port(self.address, self.port, "the FTP server")
        return self

    def __exit__(self, *_):
        self._server.close_all()


class SftpServer:
    """OpenSSH's sshd with its own SFTP, for one user whose password it checks. The user exists only for this
    server: sshd sees account files of its own, in a mount namespace of its own."""

    def __init__(self, folder, user, password, port=2222):
        self.folder, self.user, self.port = Path(folder), user, port
        self.folder.mkdir(parents=True, exist_ok=True)
        self.root = self.folder / "home"
        self.root.mkdir(exist_ok=True)
        key = self.folder / "host_key"
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        hashed = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password, text=True,
                                capture_output=True, check=True).stdout.strip()
        # The account has the test's rights, so that the files it makes belong to the test.
        (self.folder / "passwd").write_text(Path("/etc/passwd").read_text() + f"{user}:x:0:0::{self.root}:/bin/sh\n")
        (self.folder / "shadow").write_text(Path("/etc/shadow").read_text() + f"{user}:{hashed}:19000:0:99999:7:::\n")
        (self.folder / "sshd_config").write_text("\n".join([
            f"ListenAddress {LOOPBACK}:{port}", f"HostKey {key}", "PidFile none", "UsePAM no",
            "PasswordAuthentication yes", "KbdInteractiveAuthentication no", "PubkeyAuthentication no",
            "PermitRootLogin yes", "StrictModes no", "Subsystem sftp internal-sftp", "LogLevel ERROR", ""]))
        self._script = " && ".join([
            "mount --make-rprivate /", f"mount --bind {self.folder}/passwd /etc/passwd",
            f"mount --bind {self.folder}/shadow /etc/shadow", "mount -t tmpfs tmpfs /run", "mkdir -m 755 /run/sshd",
            f"exec /usr/sbin/sshd -D -e -f {self.folder}/sshd_config"])
        self._process = None

    def url(self, name):
        return f"sftp://{LOOPBACK}:{self.port}{self.root}/{name}"

    def __enter__(self):
        self._process = subprocess.Popen(["unshare", "--mount", "sh", "-c", self._script],
                                         stderr=open(self.folder / "sshd.log", "ab"))
        _wait_for_port(LOOPBACK, self.port, "the SSH server")
        return self

    def __exit__(self, *_):
        self._process.terminate()
        self._process.wait(30)
