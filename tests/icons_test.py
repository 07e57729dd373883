"""The committed icons are exactly what tools/make_icons.py draws."""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
APP_ID = "com.quendale.Lexaro"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


class GeneratedIcons(unittest.TestCase):

    def test_drawing_them_again_gives_the_committed_files(self):
        expected = {"src/card/window.xpm", "src/card/tray.xpm", "src/card/tray_kde.xpm",
                    "src/card/sni_icons.xpm", "src/card/lexaro.ico"} | {
            f"data/linux/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in SIZES}
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_icons.py"), out],
                           check=True, stdout=subprocess.DEVNULL)
            drawn = {os.path.relpath(os.path.join(folder, name), out)
                     for folder, _, names in os.walk(out) for name in names}
            self.assertEqual(drawn, expected)
            stale = [path for path in sorted(drawn)
                     if not filecmp.cmp(os.path.join(out, path), os.path.join(ROOT, path),
                                        shallow=False)]
            self.assertEqual(stale, [], "run tools/make_icons.py and commit the result")


if __name__ == "__main__":
    unittest.main()
