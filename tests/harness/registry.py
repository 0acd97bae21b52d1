"""The registry of a running device. Keys are written "HKLM\\...", and `view` is 32 or 64: by default the view of the
product's programs, in which they read and write HKLM\\SOFTWARE."""
import contextlib
from ctypes import c_uint32, c_uint64

from .layout import PROGRAM_BITS
from .probe import wide_text

SZ, EXPAND_SZ, BINARY, DWORD, MULTI_SZ = 1, 2, 3, 4, 7
_ROOTS = {"HKCR": -0x80000000, "HKCU": -0x7FFFFFFF, "HKLM": -0x7FFFFFFE, "HKU": -0x7FFFFFFD}
_ACCESS = {32: 0xF003F | 0x200, 64: 0xF003F | 0x100}


def _to_bytes(value):
    if isinstance(value, int):
        return DWORD, value.to_bytes(4, "little")
    if isinstance(value, str):
        return SZ, (value + "\0").encode("utf-16-le")
    if isinstance(value, list):
        return MULTI_SZ, "".join(text + "\0" for text in [*value, ""]).encode("utf-16-le")
    return BINARY, value


def _from_bytes(kind, data):
    if kind == DWORD:
        return int.from_bytes(data, "little")
    if kind == MULTI_SZ:
        return [text for text in data.decode("utf-16-le").split("\0") if text]
    return wide_text(data) if kind in (SZ, EXPAND_SZ) else data


class Registry:
    def __init__(self, probe):
        self._api, self._kernel32 = probe.advapi32, probe.kernel32

    @contextlib.contextmanager
    def _open(self, key, view, create=False):
        root, _, path = key.partition("\\")
        handle = c_uint64()
        if create:
            assert self._api.RegCreateKeyExW(_ROOTS[root], path, 0, None, 0, _ACCESS[view], None, handle, None) == 0
        else:
            self._api.RegOpenKeyExW(_ROOTS[root], path, 0, _ACCESS[view], handle)
        yield handle.value
        self._api.RegCloseKey(handle.value)

    def exists(self, key, view=PROGRAM_BITS):
        with self._open(key, view) as handle:
            return bool(handle)

    def raw(self, key, name, view=PROGRAM_BITS):
        """(type, bytes), or None."""
        kind, size = c_uint32(), c_uint32()
        with self._open(key, view) as handle:
            if self._api.RegQueryValueExW(handle, name, None, kind, None, size) != 0:
                return None
            data = bytearray(size.value + 256)
            size.value = len(data)
            if self._api.RegQueryValueExW(handle, name, None, kind, data, size) != 0:
                return None
        return kind.value, bytes(data[:size.value])

    def get(self, key, name, view=PROGRAM_BITS):
        """A str, int, list or bytes, as the value's type says; None when it is absent."""
        value = self.raw(key, name, view)
        return value and _from_bytes(*value)

    def set(self, key, name, value, view=PROGRAM_BITS, kind=None):
        natural_kind, data = _to_bytes(value)
        with self._open(key, view, create=True) as handle:
            assert self._api.RegSetValueExW(handle, name, 0, kind or natural_kind, data, len(data)) == 0

    def delete(self, key, name=None, view=PROGRAM_BITS):
        """Deletes a value, or without a name the key with all below it."""
        if name is None:
            key, _, subkey = key.rpartition("\\")
        with self._open(key, view) as handle:
            self._api.RegDeleteTreeW(handle, subkey) if name is None else self._api.RegDeleteValueW(handle, name)

    def _names(self, enumerate_at, key, view):
        names, name = [], bytearray(2048)
        with self._open(key, view) as handle:
            while enumerate_at(handle, len(names), name, c_uint32(1024), None, None, None, None) == 0:
                names.append(wide_text(name))
        return names

    def subkeys(self, key, view=PROGRAM_BITS):
        return self._names(self._api.RegEnumKeyExW, key, view)

    def values(self, key, view=PROGRAM_BITS):
        return {name: self.get(key, name, view) for name in self._names(self._api.RegEnumValueW, key, view)}

    @contextlib.contextmanager
    def changes_refused(self, key, view=64):
        """Meanwhile everyone may still read the key, but nobody may set its values, as with classes that Windows owns.
        The other calls here open a key with all rights, so they work on this one only afterwards."""
        self._give_access(key, view, "D:P(D;;0x2;;;WD)(A;;KA;;;WD)")
        yield
        self._give_access(key, view, "D:P(A;;KA;;;WD)")

    def _give_access(self, key, view, rights):
        root, _, path = key.partition("\\")
        descriptor, handle = c_uint64(), c_uint64()
        assert self._api.ConvertStringSecurityDescriptorToSecurityDescriptorW(rights, 1, descriptor, None)
        write_dac = 0x40000 | _ACCESS[view] & 0x300
        assert self._api.RegOpenKeyExW(_ROOTS[root], path, 0, write_dac, handle) == 0
        assert self._api.RegSetKeySecurity(handle.value, 4, descriptor.value) == 0
        self._api.RegCloseKey(handle.value)
        self._kernel32.LocalFree(descriptor.value)
