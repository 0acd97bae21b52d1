"""./dev device: runs a Linux command beside a booted device and passes its exit code on."""
import os
import subprocess
import sys

from .device import Device
from .store import READ_ONLY, connect


def main(command):
    with Device(services=None) as device:
        # The logon program would make this marker; the agent and the boot service wait for it.
        device.write("systeminfo_ini")
        connect(READ_ONLY).close()
        # Wine finds its parts by the name that it was started under, so a link would not do.
        launcher = device.folder / "bin/wine"
        launcher.parent.mkdir()
        launcher.write_text(f'#!/bin/sh\nexec {device.wine} "$@"\n')
        launcher.chmod(0o755)
        wine = {name: value for name, value in device.environment.items()
                if name.startswith("WINE") or name in ("DISPLAY", "TMPDIR", "USER")}
        path = f"{launcher.parent}:{os.environ['PATH']}"
        try:
            code = subprocess.call(command, env=os.environ | wine | {"PATH": path})
        except FileNotFoundError as error:
            print(error, file=sys.stderr)
            return 127
        except KeyboardInterrupt:
            return 130
        return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
