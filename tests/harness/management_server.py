"""The management server as the device meets it: discovery, commands on the agent port, and the TLS leg back.

It reads and writes tree text with the tests' own module, and has a certificate authority made for the test."""
import contextlib
import datetime
import socket
import ssl
import threading

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

from .network import ADDRESS, NEIGHBOUR
from .tree_text import complete, parse, tree
from .waiting import wait_until

AGENT_PORT, LEG_PORT = 30005, 30001


# Certificates

class Authority:
    """A CA of the test, and the certificates that it or a forger issues."""

    def __init__(self, name="Test management CA", days=(-1, 30)):
        self.key = ec.generate_private_key(ec.SECP256R1())
        self.name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
        self.certificate = self._sign(self.name, self.key.public_key(), self.key, days, authority=True)

    @staticmethod
    def _sign(subject, public_key, signer, days, authority=False, issuer=None):
        now = datetime.datetime.now(datetime.timezone.utc)
        builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer or subject)
                   .public_key(public_key).serial_number(x509.random_serial_number())
                   .not_valid_before(now + datetime.timedelta(days=days[0]))
                   .not_valid_after(now + datetime.timedelta(days=days[1]))
                   .add_extension(x509.BasicConstraints(ca=authority, path_length=None), critical=True))
        return builder.sign(signer, hashes.SHA256())

    def pem(self):
        return self.certificate.public_bytes(serialization.Encoding.PEM)

    def issue(self, days=(-1, 30), signer=None):
        """A server certificate and its key. `signer` forges it with another key under this CA's name."""
        key = ec.generate_private_key(ec.SECP256R1())
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "management")])
        certificate = self._sign(subject, key.public_key(), signer or self.key, days, issuer=self.name)
        return certificate, key

    def self_signed(self):
        key = ec.generate_private_key(ec.SECP256R1())
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "management")])
        return self._sign(subject, key.public_key(), key, (-1, 30)), key


def _server_context(folder, certificate, key):
    chain, private = folder / "server.pem", folder / "server.key"
    chain.write_bytes(certificate.public_bytes(serialization.Encoding.PEM))
    private.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                          serialization.NoEncryption()))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(chain, private)
    return context


# The server

RECEIVE = object()  # in a leg's script: read one tree from the agent


class Reply:
    def __init__(self, hello, raw):
        self.hello, self.raw = hello, raw
        self.blanks = len(raw) - len(raw.lstrip(" "))
        nodes = parse(raw) if raw.strip() else []
        self.tree = nodes[0] if nodes else None

    @property
    def response(self):
        return self.tree.value("response") if self.tree else None


class ManagementServer:
    """Listens for the leg on the neighbour's address. `script(action, tree)` gives what the leg does: texts to
    send and RECEIVE; by default it confirms the command with "OK" and hangs up."""

    def __init__(self, device, authority=None, certificate=None, trust=True, latin1=False, hang_up=None):
        """`hang_up` ends the leg early: "accepted", "status", "handshake" or "received"."""
        self.device, self.authority, self.hang_up = device, authority or Authority(), hang_up
        self.received, self.errors, self.latin1 = [], [], latin1
        self.script = lambda action, received: [tree({"connectionstate.response": "OK"})]
        if trust:
            device.write("e_data_server_crt", self.authority.pem())
        self._context = _server_context(device.folder, *(certificate or self.authority.issue()))
        with device.network.as_neighbour():
            self._listener = socket.create_server((NEIGHBOUR, LEG_PORT), backlog=64)
        self._stop = False
        threading.Thread(target=self._serve, daemon=True).start()

    def close(self):
        self._stop = True
        with contextlib.suppress(OSError):
            self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # The leg

    def _serve(self):
        while not self._stop:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve_leg, args=(connection,), daemon=True).start()

    def _encoding(self):
        return "latin-1" if self.latin1 else "utf-8"

    def _read_tree(self, stream, last=None):
        text = ""
        while not complete(text, last):
            data = stream.recv(65536)
            if not data:
                raise ConnectionError(f"the agent hung up after {text!r}")
            text += data.decode(self._encoding())
        return text

    def _serve_leg(self, connection):
        try:
            with connection:
                connection.settimeout(60)
                if self.hang_up == "accepted":
                    return
                connection.sendall(b"VEMO-RM")
                if self.hang_up == "status":
                    return
                with self._context.wrap_socket(connection, server_side=True) as stream:
                    if self.hang_up == "handshake":
                        return
                    # The command class was made first, so it comes last.
                    first = self._read_tree(stream, "command")
                    self.received.append(first)
                    if self.hang_up == "received":
                        return
                    action = parse(first, first_class_only=False)[-1].value("action")
                    for step in self.script(action, first):
                        if step is RECEIVE:
                            self.received.append(self._read_tree(stream))
                        else:
                            stream.sendall(step.encode(self._encoding()))
                    with contextlib.suppress(OSError):
                        stream.unwrap()
        except (OSError, ValueError, ssl.SSLError) as error:
            self.errors.append(error)

    # The agent port

    def command(self, action, timeout=120, port=AGENT_PORT, **parameters):
        """Sends one command as the server does and reads the whole reply."""
        values = {"command.action": action, "command.cmdid": "4711"}
        values.update({f"command.{name}": value for name, value in parameters.items()})
        values = {path: value for path, value in values.items() if value is not None}
        return self.send(tree(values), timeout, port)

    def send(self, text, timeout=120, port=AGENT_PORT, end=False):
        """With `end` the sending side is shut after the text, as by a client that has nothing more to say."""
        with self.connect(timeout, port) as connection:
            received = b""
            while not complete(received.decode(errors="replace"), "connectionstate"):
                data = connection.recv(65536)
                assert data, f"the agent hung up after {received!r}"
                received += data
            hello = received.decode()
            connection.sendall(text.encode() if isinstance(text, str) else text)
            if end:
                connection.shutdown(socket.SHUT_WR)
            raw = b""
            while data := connection.recv(65536):
                raw += data
        return Reply(hello, raw.decode(errors="replace"))

    def connect(self, timeout=120, port=AGENT_PORT):
        """A connection to the agent port from the server's host."""
        with self.device.network.as_neighbour():
            return socket.create_connection((ADDRESS, port), timeout=timeout)


def discover(device, datagram=b"<vemo_scan>", timeout=20):
    """The answer to one discovery datagram, or None."""
    with device.network.as_neighbour():
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    with probe:
        probe.settimeout(timeout)
        probe.sendto(datagram, (ADDRESS, AGENT_PORT))
        try:
            return probe.recv(65536).decode()
        except socket.timeout:
            return None


def wait_for_agent(device):
    """Lets the agent serve: the logon start has written the system information."""
    device.write("systeminfo_ini")
    wait_until(lambda: device.path("rmagent_running_ini").exists(), "the agent to run")
    return device


def local_command(values, timeout=120):
    """The response of a command on the local command port, as the command-line client sends it."""
    with socket.create_connection(("127.0.0.1", 30006), timeout=timeout) as connection:
        connection.sendall(tree(values).encode())
        raw = b""
        while data := connection.recv(4096):
            raw += data
    return parse(raw.decode())[0].value("response")
