"""Commands handed to the running card under Wine, through the named pipe."""

import os
import subprocess
import time
import unittest

from wine import EXE, WineSession

# Two pairs told apart by the ink of their terms, shown alone in blue.
DICTIONARY = "MMMMMMMM\tlong\ni\tshort\n"
PLACE = (100, 100, 250, 75)


class WindowsRemote(WineSession):

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.work, "default.dat"), "w", encoding="ascii") as f:
            f.write(DICTIONARY)
        self.write_config("[General]\nShowType=1\nTimerInterval=30000\n"
                          "[Window]\nPosX=100\nPosY=100\nWidth=250\nHeight=75\n")

    def command(self, *args):
        began = time.monotonic()
        result = subprocess.run(["wine", EXE, *args], cwd=self.work, env=self.env,
                                capture_output=True, text=True, timeout=self.timeout)
        result.seconds = time.monotonic() - began
        return result

    def term_on_show(self):
        pixels = self.screenshot(*PLACE)
        blue = sum(1 for row in pixels for r, g, b in row if b > 150 and r < 100 and g < 100)
        return "MMMMMMMM" if blue > 150 else "i" if blue else ""

    def test_commands_reach_the_card_through_the_pipe(self):
        # One Wine session for all of it: each costs seconds.
        result = self.command("--next")
        self.assertEqual((result.returncode, result.stderr), (1, "Lexaro is not running\n"))
        result = self.command("--bogus")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith("lexaro: unknown option --bogus\nUsage: lexaro"),
                        result.stderr)
        result = self.command("--version")
        self.assertEqual((result.returncode, result.stdout), (0, "Lexaro 2.0\n"))
        self.assertEqual(self.windows(), [], "no card was started")

        # Where no card runs, --show starts one.
        card = self.start("--show")
        self.wait_windows()
        self.wait_for(lambda: self.term_on_show(), timeout=20, message="the card shows no term")
        terms = set()
        for _ in range(12):
            result = self.command("--next")
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
            time.sleep(0.2)
            terms.add(self.term_on_show())
        self.assertEqual(terms, {"MMMMMMMM", "i"}, "every --next picks anew")

        result = self.command("--hide")
        self.assertEqual(result.returncode, 0)
        self.wait_for(lambda: self.windows() == [], message="the card was not hidden")
        result = self.command("--quit")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        # The command ends once the card has saved its settings (every key,
        # where the test wrote a few) and ended.
        self.assertIn("LearnFromMarks=1\r\n", self.read_config())
        self.assertEqual(self.wait_exit(card, timeout=5), 0)


if __name__ == "__main__":
    unittest.main()
