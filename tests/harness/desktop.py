"""The windows, mouse, keyboard and screen of a running device."""
import struct
from ctypes import c_uint32

from PIL import ImageGrab

from .layout import ROOT
from .probe import wide_text
from .waiting import wait_until

DISPLAY = ":77"
WM_SETTEXT, WM_GETTEXT, WM_CLOSE, WM_COMMAND, BM_CLICK = 0x0C, 0x0D, 0x10, 0x111, 0xF5


class Window:
    def __init__(self, api, handle):
        self._api, self.handle = api, handle

    def __repr__(self):
        return f"<{self.class_name} {self.text!r}>"

    def __eq__(self, other):
        return self.handle == other.handle

    def _text_from(self, function):
        buffer = bytearray(1024)
        function(self.handle, buffer, 512)
        return wide_text(buffer)

    title = property(lambda self: self._text_from(self._api.GetWindowTextW))
    class_name = property(lambda self: self._text_from(self._api.GetClassNameW))
    id = property(lambda self: self._api.GetDlgCtrlID(self.handle))
    exists = property(lambda self: bool(self._api.IsWindow(self.handle)))
    visible = property(lambda self: bool(self._api.IsWindowVisible(self.handle)))
    enabled = property(lambda self: bool(self._api.IsWindowEnabled(self.handle)))

    @property
    def text(self):
        buffer = bytearray(65536)
        self.send(WM_GETTEXT, len(buffer) // 2, buffer)
        return wide_text(buffer)

    @text.setter
    def text(self, text):
        self.send(WM_SETTEXT, 0, text)

    @property
    def rect(self):
        """(left, top, right, bottom) on the screen."""
        rect = bytearray(16)
        self._api.GetWindowRect(self.handle, rect)
        return struct.unpack("4i", rect)

    @property
    def process_id(self):
        process_id = c_uint32()
        self._api.GetWindowThreadProcessId(self.handle, process_id)
        return process_id.value

    def children(self):
        found, handle = [], 0
        while handle := self._api.FindWindowExW(self.handle, handle, None, None):
            found.append(Window(self._api, int(handle)))
        return found

    def descendants(self):
        return [window for child in self.children() for window in (child, *child.descendants())]

    def control(self, id_or_text):
        return next(window for window in self.descendants() if id_or_text in (window.id, window.title))

    def send(self, message, wparam=0, lparam=0):
        return self._api.SendMessageW(self.handle, message, wparam, lparam)

    def post(self, message, wparam=0, lparam=0):
        assert self._api.PostMessageW(self.handle, message, wparam, lparam)

    def click(self):
        self.post(BM_CLICK)

    def close(self):
        self.post(WM_CLOSE)


class Desktop:
    def __init__(self, probe):
        self._api = probe.user32

    def windows(self, title=None, class_name=None, visible=True):
        """The top-level windows that match; with visible=None hidden ones too."""
        return [window for window in Window(self._api, 0).children()
                if visible in (None, window.visible) and title in (None, window.title)
                and class_name in (None, window.class_name)]

    def window(self, title=None, class_name=None, visible=True):
        """Waits for such a window."""
        return wait_until(lambda: self.windows(title, class_name, visible), f"the window {title or class_name}")[0]

    def mouse(self, x, y, button=None):
        """Moves the pointer; `button` is "down" or "up"."""
        self._api.SetCursorPos(x, y)
        self._api.mouse_event({None: 1, "down": 2, "up": 4}[button], 0, 0, 0, 0)

    def click(self, x, y):
        self.mouse(x, y, "down")
        self.mouse(x, y, "up")

    def press(self, *virtual_keys):
        """Presses the keys together."""
        for key in virtual_keys:
            self._api.keybd_event(key, 0, 0, 0)
        for key in reversed(virtual_keys):
            self._api.keybd_event(key, 0, 2, 0)

    def screenshot(self, name=None, window=None):
        """A PIL image of the screen or of one window. With a name it is kept in build/screenshots."""
        image = ImageGrab.grab(window and window.rect, xdisplay=DISPLAY)
        if name:
            (ROOT / "build/screenshots").mkdir(exist_ok=True)
            image.save(ROOT / f"build/screenshots/{name}.png")
        return image
