"""A stand-in for the agent's local command port, which answers each command as a test scripts it."""
import contextlib
import socket
import threading

from harness import tree_text

CONFIG = "<config><ports><localcommandport>value=<{port}></localcommandport></ports></config>"


class LocalAgent:
    """Records every command tree; `answer(command)` gives the response text, or None to hang up unanswered."""

    def __init__(self, answer, port=30006):
        self.answer = answer
        self.commands = []
        self._listener = socket.create_server(("127.0.0.1", port))
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(30)
                self._serve_one(connection)

    def _serve_one(self, connection):
        data = b""
        while not tree_text.complete(data):
            chunk = connection.recv(4096)
            if not chunk:
                return
            data += chunk
        command = tree_text.parse(data)[0]
        self.commands.append(command)
        response = self.answer(command)
        if response is not None:
            reply = response if isinstance(response, dict) else {"response": response}
            connection.sendall(tree_text.tree({"commandreply": reply}).encode())

    def actions(self):
        return [command.value("action") for command in self.commands]

    def servers(self):
        return [(command.value("serverip"), command.value("serverport")) for command in self.commands]

    def close(self):
        # Shutting the listener down is what wakes the thread that waits in accept().
        with contextlib.suppress(OSError):
            self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        self._thread.join(10)

