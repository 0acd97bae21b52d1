"""./dev run: the short life of one thin client, from its installation to its removal, told step by step."""
import re
import tempfile

from harness.life import Life
from harness.network import NEIGHBOUR
from system.tray.tray_console import INFO, TrayConsole, turn_to

SERVICES = {"cfgstored": "settings store", "rmagent_service": "management agent", "pkg-service": "update service",
            "wifiprofd": "WLAN service", "bootprepd": "boot service"}
LAYOUT = "userinterface.keyboard.layout"
ABOUT_PAGE = 3


def step(number, text):
    print(f"\n{number}. {text}")


def seen(text):
    print(f"   {text}")


def main():
    print("A thin client's life with VEMO. The thin client is a Windows 10 under Wine, with a network of its own;\n"
          f"the management server is a program of this run at {NEIGHBOUR}. Programs that a real device brings from\n"
          "elsewhere (the system configuration tool, the write filter and the like) are played by stand-ins.")
    with tempfile.TemporaryDirectory() as folder, Life(folder) as life:
        step(1, "Installing VEMO on a bare Windows...")
        device = life.install()
        seen("The programs lie in C:\\VEMO; the services and the registry values are installed.")

        step(2, "Switching the device on. The logon screen shows the VEMO splash until the boot service is ready.")
        life.boot()
        running = [label for name, label in SERVICES.items() if device.service(name).state == "running"]
        seen(f"Running: {', '.join(running)}.")
        seen("The splash has handed over to the Windows logon.")
        life.show_logon_screen()
        wrapped = ", ".join(sorted(set(life.credential_providers().values())))
        seen(f"The logon screen loaded VEMO's filter: Windows' password provider now runs in {wrapped},")
        seen("and the device restarted once.")

        step(3, "The management server scans the network.")
        agent = life.discover()
        seen(f"It finds {agent['name']} ({agent['hwaddr']}), {agent['productname']} {agent['firmwareversion']}.")

        step(4, "The server registers the device and gives it its certificate authority.")
        seen(f"Answer: {life.register()}. The device now names its server: "
             f"{device.store.get('system.remotemanager.server0.ip')}.")

        step(5, f"The server pushes a German keyboard (the device has '{device.store.get(LAYOUT)}'),\n"
                "   and lets the device act without asking its user.")
        answer, applied = life.push_settings({LAYOUT: "de", "userinterface.rmagent.enable_usermessage": "false"})
        seen(f"Answer: {answer}.")
        seen(f"The boot service had the configuration tool apply the change: hostcfg {' '.join(applied)}")
        life.boot()
        seen(f"After a restart the keyboard is still '{device.store.get(LAYOUT)}'.")

        step(6, "The server asks for the inventory.")
        _, facts = life.inventory()
        seen(f"Processor {facts.value('cpu_type')}, {facts.value('memorysize')} MB of memory, "
             f"{facts.value('flashsize')} MB of disk.")

        step(7, "The server has the device download a file from a web server.")
        target = r"C:\data\welcome.txt"
        answer = life.push_file("welcome.txt", b"Welcome to the fleet\r\n", target)
        seen(f"Answer: {answer}. {target} holds: {device.path(target).read_text().strip()!r}")

        step(8, "An update is requested, with the write filter protecting C:. It takes three boots.")
        boots = life.update()
        for number, what in enumerate(("the filter is switched off and the request kept",
                                                          "the package is installed",
                                                          "the filter is switched on again"), 1):
            seen(f"Boot {number}: {what}; the device restarts itself.")
        seen(f"The write filter was told: {', '.join(boots[-1]['filter'])}.")
        history = device.path("updhistory_log").read_bytes().decode("utf-16")
        name, version = re.search(r"<Name>(.*?)</Name>.*?<Version>(.*?)</Version>", history, re.S).groups()
        seen(f"The update history lists {name}, version {version}.")

        step(9, "The user opens the device information from the tray icon.")
        console = TrayConsole(device).start()
        window = console.open(INFO)
        turn_to(window, ABOUT_PAGE)
        shown = console.tree(window)
        seen("It shows " + "; ".join(shown["Product"][:1] + shown["Network"][:1]) + ";")
        seen("; ".join(shown["Network"][2:]) + ".")
        window.close()

        step(10, "The server orders a factory reset.")
        seen(f"Answer: {life.factory_reset()}.")
        life.reboot_ordered()
        seen("The device has restarted itself.")
        seen(f"Afterwards the keyboard is '{device.store.get(LAYOUT)}' again, and the device has forgotten its "
             f"server: {device.store.get('system.remotemanager.server0.ip') or 'none'}.")

        step(11, "Uninstalling VEMO.")
        life.uninstall()
        left = [label for name, label in SERVICES.items() if device.service(name).state is not None]
        own = life.credential_providers() == life.providers_before
        seen(f"Services left: {', '.join(left) or 'none'}. Windows' credential providers are "
             f"{'their own again' if own else 'still wrapped'}.")
    print("\nThe device is gone, and nothing of it runs.")


if __name__ == "__main__":
    main()
