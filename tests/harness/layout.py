"""Where things lie, on the host and on a device, and which build the devices run."""
import os
from pathlib import Path

from .path_table import read_path_table

ROOT = Path(__file__).resolve().parents[2]
# The delivery, "x86", wherever the machine runs 32-bit code; "x64" elsewhere (scripts/test.sh decides).
ARCH = os.environ.get("VEMO_ARCH", "x64")
BUILD = ROOT / "build" / ARCH
CACHE = Path(os.environ["VEMO_CACHE"])
SCRATCH = Path(os.environ["VEMO_SCRATCH"])
# The images that a run's devices are copied from, by the width of their Windows.
IMAGES = {64: SCRATCH / "image", 32: SCRATCH / "image32"}
IMAGE = IMAGES[64]
# The width of the product's programs, and so the registry view in which they read and write SOFTWARE.
PROGRAM_BITS = 32 if ARCH == "x86" else 64
# Which widths of Windows can run this build: a 32-bit Windows runs only 32-bit programs.
WINDOWS_BITS = (64, 32) if ARCH == "x86" else (64,)

PRODUCT = r"C:\VEMO"
TEST_FOLDER = r"C:\test"
# Test programs of 64 bits, for the hosts of the delivery's 64-bit libraries.
TEST_FOLDER_64 = TEST_FOLDER + r"\x64"
SYSTEM32 = r"C:\windows\system32"


PATHS = read_path_table(ROOT / "device/paths.txt", PRODUCT)
