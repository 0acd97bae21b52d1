"""Where things lie, on the host and on a device."""
import os
from pathlib import Path

from .path_table import read_path_table

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build/x64"
CACHE = Path(os.environ["VEMO_CACHE"])
SCRATCH = Path(os.environ["VEMO_SCRATCH"])
IMAGE = SCRATCH / "image"

PRODUCT = r"C:\VEMO"
TEST_FOLDER = r"C:\test"
SYSTEM32 = r"C:\windows\system32"


PATHS = read_path_table(ROOT / "device/paths.txt", PRODUCT)
