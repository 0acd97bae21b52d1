"""Every path key and every setting that the programs name in their sources exists: the keys in the path table, the
settings in the built setup.def. A name that is missing there makes a program work on a blank path or without its
setting, and nothing but the log would tell."""
import re

import pytest

from harness.layout import BUILD, PATHS, ROOT

FOLDERS = "agent base browser cfgstore devservices hostutil install logon tools tray update".split()
LOOKUPS = {"path_of", "keyvallist_ValueByKey", "keyvallist_ValueByKeyArg", "keyvallist_ValueByKeyA",
           "keyvallist_ValueByKeyArgA"}

# Texts that have the shape of a path key and are something else.
NOT_PATH_KEYS = {
    "register_to_dir": "a command of the management protocol",
    "shadowing_message": "a text below userinterface.message.vncserver",
    "disconnect_button_message": "a text below userinterface.message.vncserver",
}
# Texts that have the shape of a setting and name none of this store.
NOT_SETTINGS = {
    "system.log": "a registry hive's file, which devctl keeps",
    # The agent drops these from the server's settings tree before a merge; it neither reads nor writes them.
    "x.drivers.currentdriver": "kept out of a merge",
    "x.drivers.currentconnectors": "kept out of a merge",
    "sessions.pnlogin0.settings.lastusername": "kept out of a merge",
    "sessions.pnlogin0.settings.lastdomain": "kept out of a merge",
}

_LITERAL = re.compile(r'(?<![\w"])(?:L|u8)?"((?:[^"\\\n]|\\.)*)"')
_CALL = re.compile(r"\b(\w+)\(\s*(?:L|u8)?\"([^\"]*)\"")
# The head of a function that takes a text named like a key: the function's name and the parameter's.
_KEY_TAKER = re.compile(r"\b(\w+)\((?:const )?(?:wchar_t|char)\s*\*\s*(\w*[kK]ey)\b[^)]*\)[^;{]*\{")


class Source:
    def __init__(self, path):
        self.path = path.relative_to(ROOT)
        self.lines = path.read_text(errors="replace").splitlines()

    @property
    def code(self):
        return "\n".join("" if line.lstrip().startswith("//") else line for line in self.lines)

    def literals(self):
        for number, line in enumerate(self.lines, 1):
            if not line.lstrip().startswith("//"):
                for match in _LITERAL.finditer(line):
                    yield match.group(1), f"{self.path}:{number}"


def program_sources():
    sources = []
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".c", ".cpp", ".h") and "tests" not in path.relative_to(ROOT).parts:
                sources.append(Source(path))
    return sources


SOURCES = program_sources()


def key_lookups():
    """The lookup functions, and for each folder the helpers there that pass a key parameter on to a lookup."""
    helpers, grown = {}, True
    while grown:
        grown = False
        for source in SOURCES:
            known = LOOKUPS | helpers.get(source.path.parent, set())
            code = source.code
            for match in _KEY_TAKER.finditer(code):
                name, parameter = match.groups()
                body = code[match.end():].split("\n}", 1)[0]
                if name not in known and re.search(rf"\b({'|'.join(known)})\(\s*(?:vemo::)?{parameter}\b", body):
                    helpers.setdefault(source.path.parent, set()).add(name)
                    grown = True
    return lambda source: LOOKUPS | helpers.get(source.path.parent, set())


def looked_up_keys():
    """Key and place of each literal that goes to a lookup, or that is named like a key of the table."""
    lookups = key_lookups()
    suffixes = {key.rsplit("_", 1)[1] for key in PATHS if "_" in key}
    found = {}
    for source in SOURCES:
        for number, line in enumerate(source.code.splitlines(), 1):
            for function, text in _CALL.findall(line):
                if function in lookups(source):
                    found.setdefault(text, f"{source.path}:{number}")
        for text, place in source.literals():
            if re.fullmatch(r"[A-Za-z][\w-]*_[A-Za-z0-9]+", text) and text.rsplit("_", 1)[1] in suffixes:
                found.setdefault(text, place)
    return found


def test_every_path_key_that_a_program_names_is_in_the_table():
    found = looked_up_keys()
    # The search finds keys by their shape and by their lookup, also through a program's own helper.
    assert {"xplog_txt", "machinefacts_ini", "tckey", "RMJOBSDIR", "tvnserver"} <= found.keys()
    bootprepd = next(source for source in SOURCES if source.path.parts[:2] == ("devservices", "bootprepd"))
    assert {"run_tool", "marker_exists"} <= key_lookups()(bootprepd)
    missing = {key: place for key, place in found.items() if key not in PATHS and key not in NOT_PATH_KEYS}
    assert not missing, "path keys that device/paths.txt lacks"
    assert not [key for key in NOT_PATH_KEYS if key in PATHS], "an exception that has become a path key"


# The setting tree: each class maps to its classes, and "=" to the names of its own entries.
def setting_tree():
    text = (BUILD / "stage/VEMO/etc/setup.def").read_text(encoding="utf-8", errors="replace")
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))
    root = {}
    open_classes = [root]
    for closing, name, entry in re.findall(r"<(/?)([^<>\s=]+)>|([^<>=\s]+)=<[^<>]*>", text):
        if name and closing:
            open_classes.pop()
        elif name:
            open_classes.append(open_classes[-1].setdefault(name.lower(), {}))
        else:
            open_classes[-1].setdefault("=", set()).add(re.sub(r"\[.*\]$", "", entry.lower()))
    assert open_classes == [root], "setup.def leaves a class open"
    return root


def classes(node):
    return {name: child for name, child in node.items() if name != "="}


def step(node, part):
    """The classes that a part of a path can mean: itself, an instance of a template, or what a format fills in."""
    below = classes(node)
    if part in below:
        return [below[part]]
    if part == "%s":
        return list(below.values())
    if part == "%s%i":
        return [child for name, child in below.items() if name.endswith("%")]
    stem = re.fullmatch(r"(.*?)(?:\d+|%[diu])", part)
    return [below[stem.group(1) + "%"]] if stem and stem.group(1) + "%" in below else []


def is_defined(tree, dotted):
    """Whether the path names a class or parameter, one of their entries, or the beginning of a class name."""
    parts = dotted.lower().split(".")
    beginning = parts[-1] == ""
    nodes = [tree]
    for index, part in enumerate(parts[:-1] if beginning else parts):
        reached = [child for node in nodes for child in step(node, part)]
        if not reached:
            last = index == len(parts) - 1
            entry = re.sub(r"\[.*\]$", "", part)
            # A number follows at run time: "system.remotemanager.server" + "0".
            return last and any(entry in node.get("=", ()) or part + "%" in node for node in nodes)
        nodes = reached
    return True


def named_settings(tree):
    tops = set(classes(tree))
    found = {}
    for source in SOURCES:
        for text, place in source.literals():
            if "." in text and " " not in text and re.split(r"[.%]", text, maxsplit=1)[0].lower() in tops:
                found.setdefault(text, place)
    return found


def test_every_setting_that_a_program_names_is_defined():
    tree = setting_tree()
    assert is_defined(tree, "network.interfaces.ethernet.device7.usedhcp") and not is_defined(tree, "network.nothing")
    found = named_settings(tree)
    assert {"userinterface.language", "network.dns.nameserver%d", "sessions.web.proxy."} <= found.keys()
    missing = {path: place for path, place in found.items() if path not in NOT_SETTINGS and not is_defined(tree, path)}
    assert not missing, "settings that device/settings lacks"
    assert not [path for path in NOT_SETTINGS if is_defined(tree, path)], "an exception that has become a setting"


@pytest.mark.parametrize("dotted, defined", [
    ("sessions.web.websettings.%s%i.%s", True),
    ("network.dns.nameserver%d", True),
    ("network.dns.nameserver1", True),
    ("system.remotemanager.server", True),
    ("userinterface.message.devicetray.ok.displayname[de_DE]", True),
    ("network.dns.nameserver1.ip", False),
    ("userinterface.message.nothing.", False),
])
def test_the_resolution_of_a_setting_path(dotted, defined):
    assert is_defined(setting_tree(), dotted) == defined
