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


# The ways a command comes into the card, which reach it through
# card/card_api.h alone.
WAYS_IN = ("tray", "sni_", "listener", "hotkeys_")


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

    def test_the_ways_in_reach_the_card_through_its_one_function(self):
        ways_in = [path for path in sources("card")
                   if os.path.basename(path).startswith(WAYS_IN)]
        self.assertGreaterEqual(len(ways_in), 6)
        for path in ways_in:
            with open(path, encoding="utf-8") as f:
                included = [quoted or angled for quoted, angled in INCLUDE.findall(f.read())]
            with self.subTest(file=os.path.relpath(path, ROOT)):
                self.assertNotIn("card/card.h", included)
                self.assertNotIn("card/app.h", included)

    def test_no_loop_of_includes_runs_through_the_cards_modules(self):
        # A module is a header and its files: card.h and card.cpp, sni.h
        # and sni_gtk.cpp.
        def module(name):
            return re.sub(r"(_gtk|_msw|_unix)?\.(h|cpp|xpm)$", "", os.path.basename(name))
        includes = {}
        for path in sources("card"):
            with open(path, encoding="utf-8") as f:
                for quoted, angled in INCLUDE.findall(f.read()):
                    name = quoted or angled
                    if name.startswith("card/") and module(name) != module(path):
                        includes.setdefault(module(path), set()).add(module(name))

        def reaches(start, goal, seen):
            for step in includes.get(start, ()):
                if step == goal or (step not in seen and reaches(step, goal, seen | {step})):
                    return True
            return False
        for name in includes:
            with self.subTest(module=name):
                self.assertFalse(reaches(name, name, {name}))


if __name__ == "__main__":
    unittest.main()
