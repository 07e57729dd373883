"""lexaro-import as a user runs it: Debian's FreeDict English-Russian dictionary
converted and shown on the card, FreeDict's French, German and Greek ones
converted whole, a million-line list converted, a run with no display and no
GUI library, and its manual page."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import HERE, IMPORT_BIN, Session

FREEDICT = "/usr/share/dictd/freedict-eng-rus.index"
# Its entries, less the dictionary's own 00database ones.
FREEDICT_ENTRIES = 1693
# Dictionaries with letters Windows-1251 lacks and stress marks (packages
# dict-freedict-fra-rus, -deu-rus, -ell-rus and -eng-bul, whose headword
# lines carry pronunciations in double slashes), and a pair of each.
WHOLE = {"fra-rus": "abonné\tабонент, подпи\u0301счик",
         "deu-rus": "abbeißen\tоткусывать",
         "ell-rus": "άγαλμα\tстатуя",
         "eng-bul": "Aachen\tАхен, Аахен"}
UTF8_MARK = b"\xef\xbb\xbf"
MANUAL = os.path.join(HERE, "../../man/lexaro-import.1")


def run_import(*args):
    """Runs the tool without a display, as on a server or in a script: its exit
    status, output, messages, peak memory in bytes and seconds."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LANG"] = "C.UTF-8"
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        proc = subprocess.Popen([IMPORT_BIN, *args], stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return (proc.returncode, out.read().decode(), err.read().decode(),
                usage.ru_maxrss * 1024, seconds)


class FreeDict(Session):

    def convert(self, *options):
        path = os.path.join(self.work, "eng-rus.dat")
        status, _, err, _, _ = run_import(*options, FREEDICT, "-o", path)
        with open(path, "rb") as f:
            data = f.read()
        return status, err.splitlines(), data

    def test_in_windows_1251_it_reports_the_characters_windows_1251_lacks(self):
        status, messages, data = self.convert("--output-encoding", "windows-1251")
        self.assertEqual(status, 1)
        *reports, summary = messages
        report = re.compile(r'^lexaro-import: ' + re.escape(FREEDICT)
                            + r':\d+: left out: "(.)" \(U\+[0-9A-F]{4}\) has no Windows-1251 '
                              r'character$')
        lacking = set()
        for line in reports:
            match = report.match(line)
            self.assertTrue(match, line)
            lacking.add(match.group(1))
        # FreeDict writes a typographic hyphen in names such as Addis-Ababa.
        self.assertIn("\u2010", lacking)
        match = re.fullmatch(r"lexaro-import: wrote (\d+) pairs to .*; (\d+) lines left out"
                             r"(; \d+ words? written without accents, which Windows-1251 lacks)?",
                             summary)
        self.assertTrue(match, summary)
        self.assertEqual(int(match.group(2)), len(reports))
        self.assertEqual(int(match.group(1)) + len(reports), FREEDICT_ENTRIES)

        self.assertNotIn(b"\x98", data)
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data.decode("cp1251").split("\r\n")[:-1]
        self.assertEqual(lines[0], "# Made by lexaro-import from freedict-eng-rus.index")
        self.assertEqual(len(lines) - 1, int(match.group(1)))
        self.assertIn("ABC\tазбука, алфавит", lines)
        self.assertIn("American\tамериканский", lines)
        self.assertIn("Adam's apple\tадамово яблоко", lines)
        self.assertIn("zoo\tзоопарк", lines)

        status, messages, data = self.convert("--output-encoding", "windows-1251", "--lossy")
        self.assertEqual(status, 0, messages)
        self.assertIn("Addis Ababa\tАддис?Абеба", data.decode("cp1251").split("\r\n"))

    def test_utf_8_keeps_every_entry_and_the_card_shows_the_result(self):
        status, messages, data = self.convert()
        self.assertEqual(status, 0, messages)
        self.assertEqual(messages, ["lexaro-import: wrote %d pairs to %s"
                                    % (FREEDICT_ENTRIES, os.path.join(self.work, "eng-rus.dat"))])
        self.assertTrue(data.startswith(UTF8_MARK))
        lines = data[len(UTF8_MARK):].decode("utf-8").split("\r\n")
        self.assertEqual(lines[0], "# Made by lexaro-import from freedict-eng-rus.index")
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(lines) - 2, FREEDICT_ENTRIES)
        self.assertIn("Addis Ababa\tАддис\u2010Абеба", lines)

        dictionary = os.path.join(self.work, "eng-rus.dat")
        status, out, err, _, _ = run_import("--check", dictionary)
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"{dictionary}: the card will load it\n"
                      "encoding: UTF-8 (with a byte-order mark)\n"
                      f"pairs: {FREEDICT_ENTRIES}\n", out)
        self.assertIn("comment lines: 1\n", out)

        self.write_config(f"[General]\nFileName={dictionary}\nShowType=0\n"
                          "[Window]\nPosX=100\nPosY=100\n")
        proc = self.start()
        [card] = self.wait_windows()
        # The card, not a message box about the dictionary: its place and
        # size, and a term and a translation drawn on it.
        self.assertEqual(self.geometry(card), (100, 100, 250, 75))
        self.wait_for_pixel(101, 101, (255, 255, 0))
        self.wait_for(lambda: self.drawn_texts(), timeout=10,
                      message="the card drew no term and translation")
        self.close_card(card)
        self.assertEqual(self.wait_exit(proc), 0, proc.output.decode(errors="replace"))
        self.assertIn(f"FileName={dictionary}\n", self.read_config())

    def drawn_texts(self):
        """Whether the card at (100, 100) shows blue (term) and red (translation) text."""
        pixels = self.screenshot(100, 100, 250, 75)
        blue = any(b > 100 and b > r for row in pixels for r, g, b in row)
        red = any(r > 200 and g < 180 and b < 80 for row in pixels for r, g, b in row)
        return blue and red


class WholeDictionaries(unittest.TestCase):
    """FreeDict's French, German and Greek dictionaries hold letters Windows-1251
    lacks in nearly every pair: in UTF-8 every entry is written, and --check,
    reading as the card does, finds every pair."""

    def test_every_entry_is_written_and_reads_back_as_it_was(self):
        with tempfile.TemporaryDirectory(prefix="lexaro-e2e-import-") as folder:
            for name, pair in WHOLE.items():
                with self.subTest(name):
                    out = os.path.join(folder, name + ".dat")
                    status, _, err, _, _ = run_import(
                        f"/usr/share/dictd/freedict-{name}.dict.dz", "-o", out)
                    match = re.fullmatch(r"lexaro-import: wrote (\d+) pairs to (.*)\n", err)
                    self.assertTrue(match, err)
                    self.assertEqual((status, match.group(2)), (0, out))
                    pairs = int(match.group(1))
                    with open(out, "rb") as f:
                        data = f.read()
                    self.assertTrue(data.startswith(UTF8_MARK))
                    lines = data[len(UTF8_MARK):].decode("utf-8").split("\r\n")
                    self.assertEqual(len(lines) - 2, pairs)
                    self.assertIn(pair, lines)
                    # No pronunciation nor grammar note is left in a pair.
                    marked = [line for line in lines if re.search(r"/[^/ ]*[ˈˌː]|<", line)]
                    self.assertEqual(marked, [])
                    status, report, _, _, _ = run_import("--check", out)
                    self.assertEqual(status, 0, report)
                    self.assertIn(f"encoding: UTF-8 (with a byte-order mark)\npairs: {pairs}\n",
                                  report)


class MillionLines(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lexaro-e2e-import-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write_list(self, name, count):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(f"word{i}\tслово {i}\n" for i in range(count))
        return path

    def test_a_million_lines_stream_through_in_seconds_and_little_memory(self):
        big = self.write_list("big.txt", 1_000_000)
        small = self.write_list("small.txt", 10)
        out = os.path.join(self.folder, "out.dat")
        status, _, err, small_peak, _ = run_import(small, "-o", out)
        self.assertEqual(status, 0, err)
        status, _, err, big_peak, seconds = run_import(big, "-o", out)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, f"lexaro-import: wrote 1000000 pairs to {out}; {big} read as UTF-8\n")
        with open(out, "rb") as f:
            self.assertEqual(sum(1 for _ in f), 1_000_001)
        # A few seconds on a quiet machine; the bound leaves room for a
        # sanitizer build on a busy one.
        self.assertLess(seconds, 60)
        # The input streams: the memory it takes beyond a ten-line list's is
        # a small part of its size.
        self.assertLess(big_peak - small_peak, os.path.getsize(big) / 10)


class RunInTheOpen(unittest.TestCase):
    """What a shell gives the tool: any locale, and a stop in the middle."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lexaro-e2e-import-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_names_in_cyrillic_are_taken_as_given_in_the_c_locale_too(self):
        source = os.path.join(self.folder, "слова.txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write("word\tслово\n")
        out = os.path.join(self.folder, "словарь.dat")
        env = {name: value for name, value in os.environ.items()
               if not name.startswith("LC_") and name not in ("LANG", "LANGUAGE")}
        result = subprocess.run([IMPORT_BIN, source, "-o", out], env=env, capture_output=True)
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (0, f"lexaro-import: wrote 1 pair to {out}; {source} read as UTF-8\n"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["слова.txt", "словарь.dat"])

    def test_a_stop_in_the_middle_leaves_no_half_written_file(self):
        source = os.path.join(self.folder, "words.txt")
        os.mkfifo(source)
        out = os.path.join(self.folder, "words.dat")
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                proc = subprocess.Popen([IMPORT_BIN, "--format", "tsv", "--encoding", "utf-8",
                                         source, "-o", out], stderr=subprocess.DEVNULL)
                self.addCleanup(proc.kill)
                # More than the tool reads at once: it waits for the rest of
                # the list with its output begun.
                with open(source, "w", encoding="utf-8") as writer:
                    writer.write("word\tслово\n" * 10_000)
                    writer.flush()
                    deadline = time.monotonic() + 10
                    while len(os.listdir(self.folder)) < 2 and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertEqual(len(os.listdir(self.folder)), 2, "no output begun")
                    proc.send_signal(number)
                    self.assertEqual(proc.wait(10), -number)
                self.assertEqual(os.listdir(self.folder), ["words.txt"])


class WithoutADesktop(unittest.TestCase):
    """The tool needs no display and links no GUI library, so it also runs on a
    server or in a container where neither a display nor GTK is installed."""

    GUI_LIBRARY = re.compile(r"^lib(gtk|gdk|x11|xcb|xext|pango|cairo|harfbuzz|wx_gtk)", re.I)

    def test_no_gui_library_is_linked_or_loaded(self):
        dynamic = subprocess.run(["readelf", "-d", IMPORT_BIN], capture_output=True, text=True,
                                 check=True).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
        self.assertTrue(any(name.startswith("libwx_baseu") for name in needed), needed)
        loaded = re.findall(r"(?m)^\s*(\S+\.so[.\d]*)", subprocess.run(
            ["ldd", IMPORT_BIN], capture_output=True, text=True, check=True).stdout)
        self.assertTrue(loaded)
        self.assertEqual([name for name in needed + loaded if self.GUI_LIBRARY.match(name)], [])

    def test_help_and_a_conversion_run_without_a_display(self):
        status, out, err, _, _ = run_import("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: lexaro-import "), out)
        with tempfile.TemporaryDirectory(prefix="lexaro-e2e-import-") as folder:
            source = os.path.join(folder, "words.txt")
            with open(source, "w", encoding="utf-8") as f:
                f.write("cat\tкошка\n")
            out_path = os.path.join(folder, "words.dat")
            status, _, err, _, _ = run_import(source, "-o", out_path)
            self.assertEqual((status, err), (0, f"lexaro-import: wrote 1 pair to {out_path}; "
                                                f"{source} read as UTF-8\n"))
            with open(out_path, "rb") as f:
                self.assertEqual(f.read().decode("utf-8-sig").split("\r\n")[1], "cat\tкошка")


class Manual(unittest.TestCase):

    def test_the_manual_page_reads_without_warnings_and_shows_the_three_common_cases(self):
        env = dict(os.environ, LANG="C.UTF-8", MANWIDTH="80")
        result = subprocess.run(["man", "--warnings", "-l", MANUAL], env=env,
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        page = result.stdout
        for command in ["lexaro-import words.txt -o words.dat",
                        "lexaro-import --term-column 3 --translation-column 1",
                        "lexaro-import /usr/share/dictd/freedict-eng-rus.index",
                        "lexaro-import --output-encoding windows-1251 --lossy",
                        "lexaro-import --check eng-rus.dat"]:
            self.assertIn(command, page)


if __name__ == "__main__":
    unittest.main()
