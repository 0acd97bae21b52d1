"""The setup store over a raw socket, for tests that only need settings. It shares no code with the product."""
import re
import socket

from .waiting import wait_until

READ_WRITE, READ_ONLY = 7000, 7001
_ESCAPES = {"&": "&amp", "<": "&lt", ">": "&gt", "[": "&lb", "]": "&rb"}


def connect(port):
    """A connection to a loopback port, as soon as something listens there."""
    def attempt():
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=60)
        except ConnectionRefusedError:
            return None

    return wait_until(attempt, f"port {port}")


def escape(value):
    return "".join(_ESCAPES.get(character, character) for character in value)


def unescape(value):
    characters = {escaped: character for character, escaped in _ESCAPES.items()}
    return re.sub("|".join(characters), lambda match: characters[match[0]], value)


class Connection:
    def __init__(self, port):
        self._socket = connect(port)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._socket.close()

    def ask(self, request):
        """The payload of a one-value reply; None for a NAK."""
        self._socket.sendall(request.encode() + b"\n")
        reply = b""
        while not reply.endswith(b">\n"):
            received = self._socket.recv(65536)
            assert received, f"the store hung up on {request!r}"
            reply += received
        return unescape(reply[5:-2].decode()) if reply.startswith(b"ACK") else None


class Store:
    def get(self, path):
        with Connection(READ_ONLY) as store:
            return store.ask(f"get {path}")

    def count(self, template):
        with Connection(READ_ONLY) as store:
            return int(store.ask(f"numinstances {template}"))

    def change(self, *requests):
        """Commits the requests, written without their transaction id, and returns their replies."""
        with Connection(READ_WRITE) as store:
            transaction = store.ask("tran start").split()[-1]
            replies = [store.ask(f"{request} {transaction}") for request in (*requests, "tran commit")]
        assert None not in replies, f"the store refused {(*requests, 'the commit')[replies.index(None)]}"
        return replies[:-1]

    def set(self, values):
        """Commits {path: value} in one transaction."""
        def text(value):
            return str(value).lower() if isinstance(value, bool) else escape(str(value))

        self.change(*(f"set {path} <{text(value)}>" for path, value in values.items()))

    def add(self, template):
        """Commits a new instance of "a.b%" and returns its path."""
        return template[:-1] + self.change(f"newinstance <{template}>")[0]
