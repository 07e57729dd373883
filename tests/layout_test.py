"""The four parts of the sources and the one way their includes run: the core
builds on the command line's channel to the card (remote), the card and the
import tool on both, never the other way round, nor one on the other. Inside
the card, the ways a command comes in reach the card's window through the
commands' one function, not by including its header."""

import os
import re
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# What each part's files may include of the program's own.
MAY_INCLUDE = {
    "remote": {"remote"},
    "core": {"remote", "core"},
    "card": {"remote", "core", "card"},
    "import": {"remote", "core", "import"},
}
# The program's own headers, in quotes or, since src/ is on the include path,
# in angle brackets.
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<((?:remote|core|card|import)/[^>]+)>)', re.M)


def sources(part):
    folder = os.path.join(ROOT, "src", part)
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.endswith((".h", ".cpp", ".xpm")))


class Layout(unittest.TestCase):

    def test_the_sources_are_the_four_parts(self):
        self.assertEqual(sorted(os.listdir(os.path.join(ROOT, "src"))), sorted(MAY_INCLUDE))

    def test_every_include_names_its_part_and_runs_one_way(self):
        for part, allowed in MAY_INCLUDE.items():
            for path in sources(part):
                with open(path, encoding="utf-8") as f:
                    included = [quoted or angled for quoted, angled in INCLUDE.findall(f.read())]
                for name in included:
                    with self.subTest(file=os.path.relpath(path, ROOT), include=name):
                        self.assertIn("/", name, "an include names the part it comes from")
                        self.assertIn(name.split("/")[0], allowed)
                        self.assertTrue(os.path.exists(os.path.join(ROOT, "src", name)))


if __name__ == "__main__":
    unittest.main()
