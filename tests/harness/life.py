"""A device's whole life, from its installation to its removal, with only the outside programs played.

Each step acts as the administrator, the management server or an outside program would, and waits until the device
has done its part. The life test checks what each step leaves; `./dev run` tells it."""
import contextlib
import shutil
import zlib
from pathlib import Path

from . import image
from .device import Device
from .layout import ROOT
from .management_server import RECEIVE, Authority, ManagementServer, discover, parse, tree
from .servers import HttpServer
from .waiting import wait_until
from .write_filter import WriteFilter

LOGON_UI = r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\LogonUI.exe"
PROVIDERS = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Authentication\Credential Providers"
PASSWORD_PROVIDER = "{60B78E88-EAD8-445C-9CFD-0B87F74EA6CD}"
FILTER_CLASS = "{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}"
# A boot on a busy machine can take minutes; these are only where a hung device is given up.
BOOT_TIMEOUT = 300
# A second update boot that finds its package installed already, by a fetch that outlived an ended service, checks
# for it 150 times, 2 s apart, before it goes on.
UPDATE_BOOT_TIMEOUT = BOOT_TIMEOUT + 150 * 4
CONFIRMED = tree({"connectionstate.response": "OK", "connectionstate.firmwareinfo": "registered"})
PACKAGE = ROOT / "docs/example-package"


# The logon screen has the system's width: on a 64-bit Windows it reads the 64-bit view.
LOGON_VIEW = 64


def server_of(clsid):
    return rf"HKLM\SOFTWARE\Classes\CLSID\{clsid}\InprocServer32"


def settings_reply(values):
    return f"<commandreply><vlist>{tree(values)}</vlist>{tree({'response': 'OK'})}</commandreply>"


class Life:
    """One device and the management server that looks after it. `folder` is the host's room for the servers;
    `make` makes the device, and removes it unless it is the Device class itself."""

    def __init__(self, folder, make=Device):
        self.folder, self._make = Path(folder), make
        self.device = self.server = None

    def close(self):
        if self.server:
            self.server.close()
        if self.device and self._make is Device:
            self.device.remove()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # Installation

    def install(self):
        """A bare Windows gets the product, as an installation does, and stops."""
        self.device = device = self._make(image=image.bare_windows(), boot=False)
        image.equip(device)
        image.add_fonts(device)
        device.boot()
        # Windows' own password provider, which the product wraps.
        device.registry.set(rf"{PROVIDERS}\{PASSWORD_PROVIDER}", "", "PasswordProvider", view=LOGON_VIEW)
        device.registry.set(server_of(PASSWORD_PROVIDER), "", r"C:\windows\system32\credprov.dll", view=LOGON_VIEW)
        self.providers_before = self.credential_providers()
        device.shut_down()
        image.install(device)
        image.add_outside_programs(device)
        device.shut_down()
        return device

    def uninstall(self):
        image.uninstall(self.device)

    def credential_providers(self):
        """{provider: its library} of Windows' credential providers."""
        registry = self.device.registry
        return {clsid: registry.get(server_of(clsid), "", view=LOGON_VIEW)
                for clsid in registry.subkeys(PROVIDERS, view=LOGON_VIEW)}

    def show_logon_screen(self):
        """The logon screen, played by a small host, loads the product's filter with Windows' providers. On its first
        run the filter wraps them and restarts the device. Returns the session service's requests."""
        device = self.device
        device.write("sessgate_running_ini")
        gate = device.pipe_double("SessGate", reply=b"0")
        host = device.program_64("filter_host") if device.bits == 64 else "filter_host"
        device.start(host, device.registry.get(server_of(FILTER_CLASS), "", view=LOGON_VIEW), 1, *self.providers_before)
        wait_until(lambda: gate.requests and all(library == "LogonWrap.dll"
                                                 for library in self.credential_providers().values()),
                   "the filter to wrap the providers", BOOT_TIMEOUT)
        self.boot()
        return gate.requests

    # Boots

    def boot(self):
        """Starts the device and the logon as Windows does, and waits until the logon hands over to Windows."""
        device = self.device
        device.restart()
        # The device's image names the logon start as the debugger of the logon screen before each boot.
        device.registry.set(LOGON_UI, "debugger", r"C:\VEMO\bin\LogonLaunch.exe", view=LOGON_VIEW)
        # It hands over by ending the waiting Windows logon with the outside process-kill tool.
        reaper = device.double("procreaper_exe")
        handovers = len(reaper.calls)
        self.logon = device.start("LogonLaunch", "LogonUI.exe", "/flags:0x0")
        wait_until(lambda: len(reaper.calls) > handovers, "the logon to hand over", BOOT_TIMEOUT)
        wait_until(lambda: device.path("rmagent_running_ini").exists(), "the agent to run", BOOT_TIMEOUT)
        return device

    def reboot_ordered(self):
        """Waits for the device to restart itself, and boots it again."""
        self.device.wait_until_down(BOOT_TIMEOUT)
        return self.boot()

    # Management

    def discover(self):
        """The agent's answer to the server's scan: {entry: value}."""
        return parse(discover(self.device))[0].child("agentinfo").entries

    def register(self):
        self.server = ManagementServer(self.device, Authority("Management CA of the life"))
        pem = self.server.authority.pem()
        certificate = tree({"commandreply.response": "OK", "commandreply.vlist.certificate": pem.decode(),
                            "commandreply.vlist.crc": zlib.crc32(pem)})
        self.server.script = lambda action, received: [tree({"connectionstate.response": "OK"}), RECEIVE, certificate]
        return self.server.command("register_to_dir").response

    def push_settings(self, values):
        """The server's settings for the device; the configuration-apply tool then has the boot service apply them.
        Returns the agent's response and the arguments with which the boot service ran the configuration tool."""
        device = self.device
        cfgapply, hostcfg = device.double("cfgapply_exe"), device.double("hostcfg_exe")
        applied, configured = len(cfgapply.calls), len(hostcfg.calls)
        self.server.script = lambda action, received: [CONFIRMED, settings_reply(values)]
        response = self.server.command("get_settings_from_db").response
        cfgapply.wait_for_calls(applied + 1)
        # What the outside tool does with a change: it asks the boot service to apply the recorded actions.
        device.call_pipe("bootprepd", b"254")
        return response, hostcfg.wait_for_calls(configured + 1)[configured].arguments

    def inventory(self):
        """The machine facts that the agent sends to the server."""
        self.server.script = lambda action, received: [CONFIRMED, RECEIVE]
        response = self.server.command("write_system_information").response
        return response, parse(self.server.received[-1])[0].child("machinefacts")

    def push_file(self, name, content, target, **parameters):
        """The server has the device fetch a file from a web server."""
        root = self.folder / "files"
        root.mkdir(exist_ok=True)
        (root / name).write_bytes(content)
        self.server.script = lambda action, received: [CONFIRMED]
        with HttpServer(root) as files:
            return self.server.command("get_file_from_url", url=files.url(name), tcpath=target, **parameters).response

    def update(self, during=lambda boot: contextlib.nullcontext(), before=lambda boot: None):
        """An update from a web server through the update service's boots, three when nothing goes wrong, with the
        write filter on. `during(boot)` gives a context for the work of each boot, from its first request on;
        `before(boot)` runs once the boot's update service runs, before its worker starts.

        The outside session service starts the update worker at each boot and passes on the update request."""
        device = self.device
        write_filter = WriteFilter(device, on=True)
        source = self.folder / "updates"
        shutil.copytree(PACKAGE, source / "example", dirs_exist_ok=True)
        (source / "catalog.lua").write_text('CATALOG = {"example"}\n')
        with HttpServer(self.folder) as web:
            # Kept for a test whose first boot loses the request, to send it again as the sender would.
            self.update_request = web.url("updates").encode() + b"\0"
            boots = [self._update_boot(self.update_request, during(0), lambda: before(0))]
            # Each boot that the update leaves unfinished is followed by another.
            while device.path("update_ini").exists():
                assert len(boots) < 6, f"the update went on for {len(boots)} boots"
                device.restart()
                boot = len(boots)
                boots.append(self._update_boot(None, during(boot), lambda: before(boot)))
        self.boot()
        boots[-1]["filter"] = write_filter.switches
        return boots

    def _update_boot(self, request, during, before):
        """What one boot of the update left: its markers and the notices that the user got."""
        device = self.device
        messenger = device.pipe_double("messenger")
        device.service("pkg-service").wait_for("running", BOOT_TIMEOUT)
        before()
        assert device.call_pipe("Cpkgservice", b"255\t") == b"0"
        with during:
            if request:
                device.call_pipe("pkg-service", request)
            device.wait_until_down(UPDATE_BOOT_TIMEOUT)
        markers = [key for key in ("update_ini", "update_message", "upd_finish_ini", "fbwf_disabled_ini")
                   if device.path(key).exists()]
        return {"markers": markers, "notices": messenger.requests}

    def factory_reset(self):
        self.server.script = lambda action, received: [CONFIRMED]
        return self.server.command("reset_to_factory_defaults").response
