"""The tree text that the agent and its peers exchange, read and written by the tests' own means.

A class is a Node: its name in lower case, its entries ("value" and attributes) as they stand on the wire, and its
child classes in their order."""
from .store import escape, unescape


class Node:
    def __init__(self, name):
        self.name, self.entries, self.children = name, {}, []

    def child(self, name):
        return next((node for node in self.children if node.name == name.lower()), None)

    def find(self, path):
        node = self
        for name in path.split("."):
            node = node and node.child(name)
        return node

    def value(self, path=None):
        """The plain text of the value entry of this class, or of the class at `path` below it; None without one."""
        node = self.find(path) if path else self
        return unescape(node.entries["value"]) if node and "value" in node.entries else None


class Truncated(ValueError):
    pass


def parse(text, first_class_only=True):
    """Top-level classes, [Node]. Raises Truncated for a text that ends inside a class, ValueError for one that is
    not tree text."""
    text = text.decode("utf-8", "replace") if isinstance(text, bytes) else text
    top, open_classes, position = [], [], 0
    while position < len(text):
        character = text[position]
        if character in " \t\r\n":
            position += 1
        elif text.startswith("</", position):
            end = text.index(">", position)
            name = text[position + 2:end].lower()
            if not open_classes or open_classes[-1].name != name:
                raise ValueError(f"</{name}> closes nothing")
            open_classes.pop()
            position = end + 1
            if first_class_only and not open_classes:
                break
        elif character == "<":
            end = text.index(">", position)
            node = Node(text[position + 1:end].lower())
            (open_classes[-1].children if open_classes else top).append(node)
            open_classes.append(node)
            position = end + 1
        else:
            equals = text.index("=<", position)
            end = text.index(">", equals)
            if not open_classes:
                raise ValueError("an entry outside any class")
            open_classes[-1].entries[text[position:equals].lower()] = text[equals + 2:end]
            position = end + 1
    if open_classes:
        raise Truncated(text)
    return top


def complete(text, last=None):
    """Whether the text holds whole classes, and ends with the class `last` when one is named."""
    try:
        nodes = parse(text, first_class_only=False)
    except ValueError:
        return False
    return bool(nodes) and (last is None or nodes[-1].name == last)


def _paths(values, prefix=""):
    for name, value in values.items():
        if isinstance(value, dict):
            yield prefix + name, None
            yield from _paths(value, prefix + name + ".")
        else:
            yield prefix + name, value


def tree(values):
    """Tree text from {"class.path": plain value}, or from nested dicts {"class": {"path": value}}: each path's last
    class holds its value entry; None makes the class alone."""
    nodes = []

    def node_at(path):
        siblings, node = nodes, None
        for name in path.split("."):
            node = next((each for each in siblings if each.name == name), None)
            if node is None:
                node = Node(name)
                siblings.append(node)
            siblings = node.children
        return node

    for path, value in _paths(values):
        node = node_at(path)
        if value is not None:
            node.entries["value"] = escape(str(value))
    return "".join(write(node) for node in nodes)


def write(node):
    inner = "".join(write(child) for child in node.children)
    entries = "".join(f"{name}=<{value}>" for name, value in node.entries.items())
    return f"<{node.name}>{inner}{entries}</{node.name}>"
