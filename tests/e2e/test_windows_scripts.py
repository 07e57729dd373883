"""The Windows build under Wine draws pairs in other scripts and encodings:
read back from the screen by OCR."""

import unittest

from cases import ScriptCases
from wine import WineSession


class WindowsScripts(ScriptCases, WineSession):
    pass


if __name__ == "__main__":
    unittest.main()
