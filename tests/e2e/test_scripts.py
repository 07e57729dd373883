"""Dictionaries in other scripts and encodings, drawn by the card and read back
by OCR; FreeDict's Greek-Russian dictionary converted whole and shown."""

import difflib
import os
import re
import subprocess
import unittest

from cases import ScriptCases, _plain
from harness import IMPORT_BIN, Session

FREEDICT = "/usr/share/dictd/freedict-ell-rus.index"


class Scripts(ScriptCases, Session):

    def test_freedict_greek_russian_converts_whole_and_the_card_shows_it(self):
        if not os.path.exists(FREEDICT):
            self.skipTest("dict-freedict-ell-rus is not installed")
        converted = os.path.join(self.work, "ell-rus.dat")
        result = subprocess.run([IMPORT_BIN, FREEDICT, "-o", converted], capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, f"lines were left out: {result.stderr[-2000:]}")
        pairs = int(re.search(r"wrote (\d+) pairs", result.stderr).group(1))
        with open(converted, "rb") as f:
            dictionary = f.read()
        lines = dictionary.decode("utf-8-sig").splitlines()
        self.assertEqual(len(lines), pairs + 1, "every headword becomes a pair")

        # Whichever pair comes up, its term is one of the dictionary's.
        terms = {_plain(line.split("\t")[0]) for line in lines[1:]}
        read = self.show_and_read(dictionary, "ell")
        self.assertTrue(read[0], "OCR read nothing where the term is")
        best = max(terms, key=lambda term: difflib.SequenceMatcher(None, term, read[0]).ratio())
        self.assertGreater(difflib.SequenceMatcher(None, best, read[0]).ratio(), 0.7,
                           f"OCR read {read!r}; the nearest term is {best!r}")


if __name__ == "__main__":
    unittest.main()
