"""What a Windows binary exports, imports and says of itself, read from its file."""
import struct
from dataclasses import dataclass, field


@dataclass
class Binary:
    machine: int
    exports: set = field(default_factory=set)
    imports: dict = field(default_factory=dict)  # library name in lower case -> names taken from it
    version: dict = field(default_factory=dict)  # the texts of its version resource: "ProductName" -> "VEMO"


def read(path):
    data = path.read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0", f"{path} is no PE file"
    machine, sections, _, _, _, optional_size = struct.unpack_from("<HHIIIH", data, header + 4)
    optional = header + 24
    wide = struct.unpack_from("<H", data, optional)[0] == 0x20B
    directories = optional + (112 if wide else 96)
    table = [struct.unpack_from("<IIIIII", data, header + 24 + optional_size + 40 * index + 8)
             for index in range(sections)]

    def offset(address):
        for size, start, raw_size, raw_start, *_ in table:
            if start <= address < start + max(size, raw_size):
                return address - start + raw_start
        raise ValueError(f"address {address:#x} lies in no section")

    def text(address):
        start = offset(address)
        return data[start:data.index(b"\0", start)].decode("ascii")

    binary = Binary(machine)
    export_address = struct.unpack_from("<I", data, directories)[0]
    if export_address:
        count, _, names = struct.unpack_from("<III", data, offset(export_address) + 24)
        binary.exports = {text(struct.unpack_from("<I", data, offset(names) + 4 * index)[0]) for index in range(count)}

    import_address = struct.unpack_from("<I", data, directories + 8)[0]
    entry = offset(import_address) if import_address else None
    while entry is not None:
        lookup, _, _, name, thunks = struct.unpack_from("<IIIII", data, entry)
        if not name:
            break
        taken, at, size = [], offset(lookup or thunks), 8 if wide else 4
        while value := struct.unpack_from("<Q" if wide else "<I", data, at)[0]:
            if not value >> (63 if wide else 31):
                taken.append(text((value & 0x7FFFFFFF) + 2))
            at += size
        binary.imports[text(name).lower()] = set(taken)
        entry += 20

    resource_address = struct.unpack_from("<I", data, directories + 16)[0]
    if resource_address:
        binary.version = _version_texts(data, offset, offset(resource_address))
    return binary


_VERSION = 16


def _version_texts(data, offset, resources):
    """The first version resource's string tables, merged."""
    def first_entry(directory, wanted=None):
        named, numbered = struct.unpack_from("<HH", data, directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * index)
            if wanted is None or name == wanted:
                return resources + (target & 0x7FFFFFFF)
        return None

    directory = first_entry(resources, _VERSION)
    for _ in range(2):  # the resource's name, then its language
        directory = directory and first_entry(directory)
    if not directory:
        return {}
    address, size = struct.unpack_from("<II", data, directory)
    block = data[offset(address):offset(address) + size]
    texts = {}
    for key, _, _, children in _blocks(block, 0, len(block)):
        for table_key, _, _, tables in children:
            if table_key == "StringFileInfo":
                for _, _, _, strings in tables:
                    texts |= {name: value.decode("utf-16-le").rstrip("\0") for name, _, value, _ in strings}
    return texts


def _blocks(block, start, end):
    """(key, type, value, children) of each version block from start to end; children is a list of the same."""
    def aligned(position):
        return (position + 3) & ~3

    found = []
    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", block, start)
        if not length:
            break
        key_end = start + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        value_start = aligned(key_end + 2)
        value_end = value_start + (value_length * 2 if kind == 1 else value_length)
        found.append((block[start + 6:key_end].decode("utf-16-le"), kind, block[value_start:value_end],
                      _blocks(block, aligned(value_end), start + length)))
        start = aligned(start + length)
    return found
