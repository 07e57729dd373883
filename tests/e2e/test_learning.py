"""Marks given through the card's menu and the command line, and the progress file they leave."""

import glob
import os
import signal
import time
import unittest

from harness import Session

# Two pairs told apart by the ink of their terms, shown alone in blue.
DICTIONARY = "MMMMMMMM\tlong\ni\tshort\n"
PLACE = (100, 100, 250, 75)


class Learning(Session):

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.work, "default.dat"), "w", encoding="ascii") as f:
            f.write(DICTIONARY)
        self.data = os.path.join(self.home, "data")
        self.env["XDG_DATA_HOME"] = self.data
        # The longest interval there is: the picks here are the test's own.
        self.write_config("[General]\nShowType=1\nTimerInterval=30000\n"
                          "[Window]\nPosX=100\nPosY=100\nWidth=250\nHeight=75\n")

    def term_on_show(self):
        """The term the card shows: "MMMMMMMM" or "i", told by its blue pixels."""
        pixels = self.screenshot(*PLACE)
        blue = sum(1 for row in pixels for r, g, b in row if b > 150 and r < 100 and g < 100)
        self.assertGreater(blue, 0, "the card shows no term")
        return "MMMMMMMM" if blue > 150 else "i"

    def assert_never_shown(self, term, picks):
        """Has the card pick a new pair `picks` times (`lexaro --next`) and
        looks at each."""
        for _ in range(picks):
            result = self.command("--next")
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            # A moment for the card to draw the pair.
            time.sleep(0.1)
            self.assertNotEqual(self.term_on_show(), term)

    def progress_files(self):
        return glob.glob(os.path.join(self.data, "lexaro", "*.txt"))

    def test_a_pair_known_from_the_menu_does_not_come_back_after_a_kill(self):
        self.start()
        self.wait_windows()
        self.wait_for_pixel(101, 101, (255, 255, 0))
        self.click(200, 110, button=3)
        self.wait_for(lambda: self.menus(), message="the menu did not open")
        self.xdotool("key", "k")
        marked = time.time()

        # The progress file tells which pair was on show; it comes within
        # ten seconds of the mark.
        self.wait_for(lambda: self.progress_files(), timeout=10,
                      message="no progress file within ten seconds of the mark")
        [progress] = self.progress_files()
        with open(progress, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertTrue(lines[0].startswith("lexaro-progress\t1\t"), lines)
        self.assertTrue(lines[0].endswith("/default.dat"), lines)
        self.assertEqual(len(lines), 2, lines)
        box, due, shown, known, translation = lines[1].split("\t")
        self.assertEqual(box, "2")
        self.assertIn((known, translation), [("MMMMMMMM", "long"), ("i", "short")])

        self.assert_never_shown(known, 25)

        # Killed more than ten seconds after the mark, the card has kept it.
        time.sleep(max(0, marked + 10.1 - time.time()))
        self.processes[-1].send_signal(signal.SIGKILL)
        self.processes[-1].wait()
        self.start()
        self.wait_windows()
        self.wait_for_pixel(101, 101, (255, 255, 0))
        # The marks are read once the card is on the screen, in a moment: a
        # first pair they keep away goes then.
        time.sleep(0.5)
        self.assertNotEqual(self.term_on_show(), known)
        self.assert_never_shown(known, 10)

    def test_known_and_again_from_the_command_line_mark_the_pair_on_show(self):
        self.start()
        self.wait_windows()
        self.wait_for_pixel(101, 101, (255, 255, 0))
        # The marks are read once the card is on the screen, in a moment.
        time.sleep(0.5)
        marked = {}
        for option, box in (("--known", "2"), ("--again", "1")):
            term = self.term_on_show()
            result = self.command(option)
            self.assertEqual((result.returncode, result.stderr), (0, ""), option)
            marked[term] = box
            # The known pair is left out: the pick brings the other.
            result = self.command("--next")
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            time.sleep(0.1)
        self.assertEqual(len(marked), 2, "--known left the pair to be picked again")

        # --quit ends the card once it has saved.
        result = self.command("--quit")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        [progress] = self.progress_files()
        with open(progress, encoding="utf-8") as f:
            lines = f.read().splitlines()[1:]
        self.assertEqual({line.split("\t")[3]: line.split("\t")[0] for line in lines}, marked)

if __name__ == "__main__":
    unittest.main()
