"""The path table of device/paths.txt, as a device sees it. It needs nothing else of the harness, so that the
delivery machine reads it too."""


def read_path_table(file, product, windows=r"C:\windows"):
    """Each key's Windows path, with {app} and {windows} filled in."""
    lines = file.read_text().splitlines()
    entries = (line.split("=", 1) for line in lines if line.strip() and not line.startswith("#"))
    return {key.strip(): path.strip().format(app=product, windows=windows) for key, path in entries}
