#!/usr/bin/env python3
"""Take the README's picture of the card: the built program under a private
Xvfb, with a fresh HOME and the sample dictionary, captured to a PNG file.

Usage: python3 tools/screenshot.py [PROGRAM] [OUTPUT]
(defaults: build/lexaro and docs/screenshot.png; needs xvfb and xdotool)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from pngfile import write_png
from xserver import XServer, grab_screen

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The card's title and the configuration file's name in HOME.
TITLE = "Lexaro v2.0"
CONFIG_NAME = ".Lexaro v2.0"

X, Y, WIDTH, HEIGHT = 40, 40, 250, 75


def wait_for_card(display, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                               env={"DISPLAY": display}, capture_output=True, text=True).stdout
        if found.split():
            return
        time.sleep(0.1)
    raise RuntimeError("the card did not appear")


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                              os.path.join(ROOT, "build", "lexaro"))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshot.png")
    x = XServer(640, 480)
    home = tempfile.mkdtemp(prefix="lexaro-screenshot-")
    card = None
    try:
        with open(os.path.join(home, CONFIG_NAME), "w", encoding="utf-8") as f:
            f.write(f"[Window]\nPosX={X}\nPosY={Y}\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "DISPLAY": x.display, "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8"}
        card = subprocess.Popen([program], cwd=os.path.join(ROOT, "data"), env=env)
        wait_for_card(x.display)
        # Let the first pair be painted.
        time.sleep(1)
        rows = grab_screen(x.display, X, Y, WIDTH, HEIGHT)
    finally:
        if card:
            card.kill()
            card.wait()
        x.stop()
        shutil.rmtree(home, True)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    write_png(output, rows)
    print("wrote", output)


if __name__ == "__main__":
    main()
