"""Cases that run against both sessions: the program on Linux (harness.Session)
and the Windows build under Wine (wine.WineSession).

The classes here are mixins, not test cases: a test module combines each with a
session, whose hooks carry what differs (how the card is closed, how Close is
chosen in the tray menu, how a window gets the focus, the exit status of a
refused start, line ends, timeouts, the instance lock's file).
"""

import os
import shutil
import subprocess
import tempfile
import time
import unicodedata

# From tools/, which the tests' environment puts on PYTHONPATH.
from pngfile import write_png

KEY_ORDER = ["[General]", "FileName", "ShowType", "TimerInterval", "LearnFromMarks", "[Fonts]",
             "TermFont", "TranslationFont", "[Colors]", "TermColor", "TranslationColor",
             "BackColor", "BorderColor", "[Window]", "PosX", "PosY", "Width", "Height"]

# Time for a window that should not come to show itself.
SETTLE = 0.5


class LifecycleCases:
    """Starting, closing and refusing to start, as a user meets them."""

    # The configuration file's groups and keys, as a first close writes them.
    key_order = KEY_ORDER

    def test_first_start_shows_the_default_card_centred_and_closing_saves_it(self):
        proc = self.start()
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), ((1280 - 250) // 2, (1024 - 75) // 2, 250, 75))
        self.assertFalse(os.path.exists(self.config_path), "nothing is written at start-up")

        self.close_card(card)
        self.assertEqual(self.wait_exit(proc), 0)
        text = self.read_config()
        lines = text.split(self.line_end)
        self.assertEqual(lines[-1], "", f"every line ends in {self.line_end!r}")
        self.assertEqual([line.split("=")[0] for line in lines[:-1]], self.key_order)
        self.assertIn(self.config_text("FileName=default.dat\n"), text)
        self.assertIn(self.config_text("[Window]\nPosX=515\nPosY=474\nWidth=250\nHeight=75\n"),
                      text)
        self.assertIn(self.config_text("BackColor=#FFFF00\n"), text)
        if self.lock_file:
            self.assertFalse(os.path.exists(self.lock_file), "the instance lock is released")

    def test_the_stored_place_and_size_are_used_and_saved_again(self):
        self.write_config("[Window]\nPosX=100\nPosY=200\nWidth=300\nHeight=90\n")
        proc = self.start()
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), (100, 200, 300, 90))
        self.close_card(card)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIn(self.config_text("[Window]\nPosX=100\nPosY=200\nWidth=300\nHeight=90\n"),
                      self.read_config())

    def test_a_second_start_ends_silently_and_leaves_the_first_alone(self):
        first = self.start()
        [card] = self.wait_windows()
        before = self.geometry(card)
        second = self.start()
        self.assert_refused_status(self.wait_exit(second))
        self.assertEqual(second.output, b"")
        time.sleep(SETTLE)
        self.assertEqual(self.windows(), [card])
        self.assertEqual(self.geometry(card), before)
        self.assertIsNone(first.poll())
        self.assertFalse(os.path.exists(self.config_path))

    def test_a_start_after_the_first_was_killed_works(self):
        first = self.start()
        self.wait_windows()
        first.kill()
        first.wait()
        if self.lock_file:
            self.assertTrue(os.path.exists(self.lock_file),
                            "a killed program leaves its lock file behind")
        second = self.start()
        [card] = self.wait_windows()
        self.close_card(card)
        self.assertEqual(self.wait_exit(second), 0)

    def test_a_missing_dictionary_is_reported_once_and_the_program_ends(self):
        os.remove(os.path.join(self.work, "default.dat"))
        proc = self.start()
        [box] = self.wait_windows()
        time.sleep(SETTLE)
        self.assertEqual(self.windows(), [box], "exactly one window: the message box")
        x, y, width, height = self.geometry(box)
        self.assertNotEqual((width, height), (250, 75), "no card is shown")
        self.focus(box)
        self.xdotool("key", "Return")
        self.assertEqual(self.wait_exit(proc), 255)
        self.assertFalse(os.path.exists(self.config_path), "nothing is written")


class TrayCases:
    """The tray icon, docked in a tray host."""

    tray_host = True

    def test_a_left_click_on_the_tray_icon_hides_and_shows_the_card_in_place(self):
        self.write_config("[Window]\nPosX=300\nPosY=400\n")
        self.start()
        [card] = self.wait_windows()
        icon = self.tray_icon()
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [], message="the card did not hide")
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [card], message="the card did not come back")
        self.assertEqual(self.geometry(card), (300, 400, 250, 75))

    def test_close_in_the_tray_menu_ends_the_program(self):
        proc = self.start()
        [card] = self.wait_windows()
        icon = self.tray_icon()
        self.click_window(icon, button=3)
        self.wait_for(lambda: self.menus(), message="the tray menu did not open")
        self.choose_close_in_the_tray_menu()
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIn(self.config_text("[Window]\nPosX=515\nPosY=474\nWidth=250\nHeight=75\n"),
                      self.read_config())


def _plain(text):
    """Text as compared with what OCR read: accents dropped (OCR often misses a
    stress mark or a tonos), lower case, one space between words."""
    letters = "".join(c for c in unicodedata.normalize("NFD", text)
                      if not unicodedata.combining(c))
    return " ".join(letters.lower().split())


def _edits(a, b):
    """The number of letters to insert, drop or change to make a into b."""
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (x != y))
    return row[-1]


class ScriptCases:
    """Pairs in other scripts and encodings, read back from the screen by OCR."""

    # The card's place and size, large enough for big letters.
    card_box = (0, 0, 900, 220)
    font = "DejaVu Sans 30"

    def show_and_read(self, dictionary, term_language, translation_language="rus"):
        """Starts the card on `dictionary` (bytes), shows its pair in black on
        white, and returns what tesseract reads in the card's upper half, where
        the term is, and in its lower half, where the translation is, each as
        _plain gives it."""
        if not shutil.which("tesseract"):
            self.skipTest("tesseract is not installed")
        with open(os.path.join(self.work, "default.dat"), "wb") as f:
            f.write(dictionary)
        x, y, width, height = self.card_box
        self.write_config(self.config_text(
            f"[General]\nShowType=0\nTimerInterval=600000\n"
            f"[Fonts]\nTermFont={self.font}\nTranslationFont={self.font}\n"
            f"[Colors]\nTermColor=#000000\nTranslationColor=#000000\n"
            f"BackColor=#FFFFFF\nBorderColor=#FFFFFF\n"
            f"[Window]\nPosX={x}\nPosY={y}\nWidth={width}\nHeight={height}\n"))
        self.start()
        self.wait_windows()
        # The first picture is the pair's; a moment for it to be drawn.
        time.sleep(1.5)
        folder = tempfile.mkdtemp(prefix="lexaro-ocr-")
        self.addCleanup(shutil.rmtree, folder, True)
        read = []
        for half, language in ((0, term_language), (1, translation_language)):
            image = os.path.join(folder, f"half-{half}.png")
            write_png(image, self.screenshot(x, y + half * height // 2, width, height // 2))
            result = subprocess.run(["tesseract", image, "stdout", "-l", language, "--psm", "6"],
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            read.append(_plain(result.stdout))
        return read

    def assert_shows(self, dictionary, term_language, term, translation):
        """The card shows `term` and `translation`, as OCR reads them: each
        word whole, or one letter off where OCR takes an accent for part of
        a letter. A text read in the wrong encoding is further off."""
        read = self.show_and_read(dictionary, term_language)
        for expected, text in zip((term, translation), read):
            for word in _plain(expected).split():
                self.assertTrue(any(_edits(word, token) <= 1 for token in text.split()),
                                f"{word!r} is not on the card; OCR read {read!r}")

    def test_a_french_russian_pair_in_utf8_without_a_mark(self):
        self.assert_shows("# list\ngarçon\tмальчик\n".encode("utf-8"), "fra", "garçon",
                          "мальчик")

    def test_a_greek_pair_with_a_mark_and_russian_stress_marks(self):
        self.assert_shows("\ufeffθάλασσα\tмо\u0301ре\r\n".encode("utf-8"), "ell", "θάλασσα",
                          "мо\u0301ре")

    def test_a_german_pair_in_utf16(self):
        self.assert_shows("\ufeffStraße\tулица\r\n".encode("utf-16-le"), "deu", "Straße",
                          "улица")
