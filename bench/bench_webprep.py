"""A whole run of webprep against a bare process start that sends the same number of store requests."""
import re

from harness.layout import ROOT
from harness.store import READ_ONLY
from measure import medians


def browser_settings():
    """The class path of every parameter of the browser session that belongs to no template."""
    text = re.sub(r"value=<[^>]*>", " VALUE ", (ROOT / "device/settings/browser.def").read_text())
    text = re.sub(r"[\w\[\]]+=<[^>]*>", "", text)
    paths, stack = [], []
    for closing, name, value in re.findall(r"<(/?)([^<>\s]+)>|(VALUE)", text):
        if value:
            if not any(part.endswith("%") for part in stack):
                paths.append(".".join(stack))
        elif closing:
            stack.pop()
        else:
            stack.append(name)
    return paths


def bench_webprep_run(device, figure):
    device.path("z_sessprepd_folder").mkdir(parents=True, exist_ok=True)
    requests = [f"get {path}" for path in browser_settings()]
    device.write(r"C:\test\requests.txt", "\n".join(requests) + "\n")
    assert device.run("webprep").returncode == 0
    assert device.run("requests_floor", READ_ONLY, r"C:\test\requests.txt").returncode == 0

    ours, floor = medians(lambda: device.run("webprep"), lambda: device.run("requests_floor", READ_ONLY,
                                                                            r"C:\test\requests.txt"))
    figure("webprep: a whole run", ours / floor, at_most=1.5,
           detail=f"{ours * 1e3:.0f} ms, bare start and {len(requests)} requests {floor * 1e3:.0f} ms")
