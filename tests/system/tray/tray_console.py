"""Drives devicetray with window messages, keys and its pipe."""
import struct

from harness import wait_until
from harness.probe import wide_text
from harness.system import Process

EXIT, INFO, DISPLAY, NETWORK, KEYBOARD = range(40000, 40005)
TITLES = {INFO: "VEMO Device Information", DISPLAY: "Change Display Settings", NETWORK: "Change Network Settings",
          KEYBOARD: "Change Keyboard Layout"}
OK, CANCEL = 1, 2
VK_TAB, VK_RETURN, VK_ESCAPE, VK_DOWN = 0x09, 0x0D, 0x1B, 0x28
WM_NULL, WM_CHAR, WM_COMMAND, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_TRAY_CALLBACK = 0, 0x102, 0x111, 0x203, 0x205, 0x800A
BM_CLICK, CB_GETCURSEL, CB_SELECTSTRING, CB_SETCURSEL, CBN_SELENDOK = 0xF5, 0x147, 0x14D, 0x14E, 9
NIM_MODIFY, NIM_DELETE, HWND_BROADCAST = 1, 2, 0xFFFF
TCM_GETITEMCOUNT, TCM_SETCURFOCUS, TVM_GETNEXTITEM, TVM_GETITEMW, TVM_EXPAND = 0x1304, 0x1330, 0x110A, 0x113E, 0x1102


def controls(window, class_name):
    return [child for child in window.children() if child.class_name == class_name and child.visible]


def press(window, button):
    """Returns when the button's handler has."""
    button = window.control(button)
    window.send(WM_COMMAND, button.id, button.handle)


def choose(window, drop_down, entry):
    assert drop_down.send(CB_SELECTSTRING, -1, entry) >= 0
    window.send(WM_COMMAND, CBN_SELENDOK << 16 | drop_down.id, drop_down.handle)


def turn_to(window, page):
    controls(window, "SysTabControl32")[0].send(TCM_SETCURFOCUS, page)


def page_count(window):
    return controls(window, "SysTabControl32")[0].send(TCM_GETITEMCOUNT)


class TrayConsole:
    def __init__(self, device):
        self.device, self.desktop = device, device.desktop

    def set_administrator(self, administrator):
        self.device.double("admincheck_exe", exit_code=int(administrator))

    def start(self):
        self.program = self.device.start("devicetray")
        self.device.wait_for_log("End devicetray.exe", timeout=180)
        self.main = self.desktop.window("Dialog", visible=False)
        return self

    def command(self, command):
        self.main.send(WM_COMMAND, command)

    def open(self, command):
        self.command(command)
        window, = self.desktop.windows(class_name="WinkitWindow")
        return window

    def shown(self):
        return [window.title for window in self.desktop.windows(class_name="WinkitWindow")]

    def icon_shown(self):
        """Whether the notification area knows the icon. Changing no field of it only asks that."""
        return any(self._notify_shell(NIM_MODIFY, icon_id) for icon_id in (101, 1031))

    def restart_notification_area(self):
        """As the shell does when it starts again: it forgets every icon, then tells every program."""
        for icon_id in (101, 1031):
            self._notify_shell(NIM_DELETE, icon_id)
        user32 = self.device.probe.user32
        user32.SendNotifyMessageW(HWND_BROADCAST, user32.RegisterWindowMessageW("TaskbarCreated"), 0, 0)

    def _notify_shell(self, action, icon_id):
        # The size and the first fields of NOTIFYICONDATAW, in the probe's width: the window and the icon's id.
        wide = self.device.probe.bits == 64
        size = 976 if wide else 956
        layout = "<I4xQI" if wide else "<III"
        record = bytearray(struct.pack(layout, size, self.main.handle, icon_id).ljust(size, b"\0"))
        return self.device.probe.shell32.Shell_NotifyIconW(action, record)

    def mouse(self, message):
        # The icon has one of two ids, and ignores the other.
        for icon_id in (101, 1031):
            self.main.post(WM_TRAY_CALLBACK, icon_id, message)

    def pick_from_menu(self, position, screenshot=None):
        self.mouse(WM_RBUTTONUP)
        menu = self.desktop.window(class_name="#32768")
        if screenshot:
            self.screenshot(screenshot, menu)
        for key in [VK_DOWN] * (position + 1) + [VK_RETURN]:
            self.desktop.press(key)

    def screenshot(self, name, window):
        """Waits until the window's picture has settled."""
        shots = [None]

        def settled():
            self.main.send(WM_NULL)
            shots.append(self.desktop.screenshot(name and f"tray-{name}", window).tobytes())
            return shots[-3:] == shots[-1:] * 3

        wait_until(settled, "the picture to settle")
        return shots[-1]

    def focus(self):
        # A GUITHREADINFO: two numbers, then the handles of the active and the focused window.
        probe = self.device.probe
        pointer = probe.bits // 8
        size = 8 + 6 * pointer + 16
        info = bytearray(struct.pack("I", size).ljust(size, b"\0"))
        probe.user32.GetGUIThreadInfo(0, info)
        return struct.unpack_from(probe.pointers(), info, 8 + pointer)[0]

    def tab_stops(self, window):
        """The controls that the Tab key visits, until it comes round."""
        handles = [self.focus()]
        while handles[-1] not in handles[:-1]:
            self.desktop.press(VK_TAB)
            wait_until(lambda: self.focus() != handles[-1], "the focus to move")
            handles.append(self.focus())
        children = {child.handle: child for child in window.children()}
        stops = [children[handle] for handle in handles[1:-1]]
        return [stop.title if stop.class_name == "Button" else stop.class_name for stop in stops]

    def _process(self, probe=None):
        process, = self.device.processes("devicetray")
        return Process(probe, process.id, process.name).open() if probe else process.open()

    def _read(self, process, address, size, probe=None):
        memory = bytearray(size)
        assert (probe or self.device.probe).kernel32.ReadProcessMemory(process, address, memory, size, None)
        return memory

    def tree(self, window):
        """Expands the About tree and gives {group: lines}."""
        view, = controls(window, "SysTreeView32")
        kernel32, (root, following, child) = self.device.probe.kernel32, (0, 1, 4)

        def items(relation, item=0):
            while item := view.send(TVM_GETNEXTITEM, relation, item).pointer:
                view.send(TVM_EXPAND, 2, item)
                yield item
                relation = following

        with self._process() as process:
            # The control takes pointers only into its own process.
            remote = kernel32.VirtualAllocEx(process, None, 4096, 0x3000, 4).pointer

            def text(item):
                # A TVITEMW asking for the text: mask, item, state and its mask, the text's place and room.
                layout = "IQ8xQi20x" if self.device.probe.bits == 64 else "<II8xIi16x"
                request = struct.pack(layout, 1, item, remote + 64, 500)
                kernel32.WriteProcessMemory(process, remote, request, len(request), None)
                view.send(TVM_GETITEMW, 0, remote)
                return wide_text(self._read(process, remote + 64, 1000))

            return {text(group): [text(line) for line in items(child, group)] for group in items(root)}

    # Wine's GetGuiResources always answers 0, so these two count for themselves.

    def gdi_objects(self):
        """The used entries of the handle table that the process's environment block points to. Wine keeps it in the
        64-bit block of a 32-bit process on a 64-bit Windows, so the probe of 64 bits reads it there."""
        probe = self.device.probe.companion
        pointer, wide = probe.pointers(), probe.bits == 64
        # Where the environment block keeps the table, and an entry's size and kind, in either width.
        table_at, entry = (0xF8, "14xB9x") if wide else (0x94, "10xB5x")
        with self._process(probe) as process:
            basics = bytearray(48)
            probe.ntdll.NtQueryInformationProcess(process, 0, basics, len(basics), None)
            environment = struct.unpack_from(pointer, basics, probe.bits // 8)[0]
            table, = struct.unpack(pointer, self._read(process, environment + table_at, probe.bits // 8, probe))
            size = struct.calcsize(entry)
            return sum(kind != 0 for kind, in struct.iter_unpack(entry, self._read(process, table, size * 4096, probe)))

    def user_objects(self):
        """All of the device's: new handles fill the gaps first, so the highest of many tells how many others live."""
        user32 = self.device.probe.user32
        menus = [user32.CreateMenu() for _ in range(300)]
        for menu in menus:
            user32.DestroyMenu(menu)
        return max(menu & 0xFFFF for menu in menus) // 2 - len(menus)
