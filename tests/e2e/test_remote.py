"""Commands handed to the running card from the command line (`lexaro --next`)."""

import os
import pwd
import re
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from harness import Session
from cases import KEY_ORDER

# Eight pairs whose terms (blue) and translations (red) differ in length, so
# that each pair draws a picture of its own.
DICTIONARY = "".join(f"{'M' * n}\t{'W' * n}\n" for n in range(1, 9))
PLACE = (100, 100, 250, 75)
# Term / Translation: a tick shows the pair's translation, the next a new
# pair's term; the rotation is the fastest there is.
CONFIG = ("[General]\nShowType=3\nTimerInterval=1000\nLearnFromMarks=0\n"
          "[Window]\nPosX=100\nPosY=100\nWidth=250\nHeight=75\n")
# Longer than a tick, so that a rotation that runs shows a change within it.
TICK_AND_A_HALF = 1.5
# Time for the card to draw its new picture.
REPAINT = 0.25
# What a command may take where no card is there to answer.
AT_ONCE = 0.5
# How long a command waits for an open dialog of the card to close.
BUSY_WAIT = 2


def socket_path(runtime, home):
    """Where the card of `home` listens: the runtime folder, "lexaro-", the
    64-bit FNV-1a hash of the home folder's path in hexadecimal, ".socket"."""
    value = 0xcbf29ce484222325
    for byte in home.encode():
        value = ((value ^ byte) * 0x100000001b3) % 2 ** 64
    return os.path.join(runtime, f"lexaro-{value:016x}.socket")


class Commands(Session):
    """The command line run beside the card, and the card seen on the screen."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.work, "default.dat"), "w", encoding="ascii") as f:
            f.write(DICTIONARY)
        self.write_config(CONFIG)

    def assert_done(self, *args):
        result = self.command(*args)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""), args)
        return result

    def picture(self):
        """The card's pixels, and whether they hold blue (a term) and red (a translation)."""
        pixels = self.screenshot(*PLACE)
        blue = any(b > 150 and r < 100 and g < 100 for row in pixels for r, g, b in row)
        red = any(r > 150 and g < 100 and b < 100 for row in pixels for r, g, b in row)
        return pixels, blue, red

    def assert_rotation(self, running):
        """The card's picture changes within a tick and a half, or stays."""
        before = self.picture()[0]
        if running:
            self.wait_for(lambda: self.picture()[0] != before, TICK_AND_A_HALF,
                          "the card's picture did not change: the rotation does not run")
        else:
            time.sleep(TICK_AND_A_HALF)
            self.assertEqual(self.picture()[0], before, "the rotation runs")

    def wait_mapped(self, card, mapped):
        self.wait_for(lambda: self.windows() == ([card] if mapped else []), 5,
                      f"the card is not {'shown' if mapped else 'hidden'}")


class OneCard(Commands):
    """Tests that share one card, started once for the class: each finds it
    shown with its rotation running, and leaves it so."""

    @classmethod
    def setUpClass(cls):
        shared = cls()
        cls.addClassCleanup(shared.doCleanups)
        Commands.setUp(shared)
        # Runs first: the card ends before its X server.
        cls.addClassCleanup(shared.tearDown)
        shared.start()
        [cls.card] = shared.wait_windows()
        cls.shared = shared

    def setUp(self):
        shared = type(self).shared
        self.x, self.home, self.work, self.env, self.runtime = (
            shared.x, shared.home, shared.work, shared.env, shared.runtime)
        # The test's own programs; the card is the class's.
        self.processes = []
        self.card_process = shared.processes[0]
        self.assertIsNone(self.card_process.poll(), "the class's card has ended")
        # As a test that failed may not have left it.
        self.assert_done("--show")
        self.assert_done("--resume")
        self.wait_mapped(self.card, True)

    def test_next_shows_a_new_pair_from_the_first_step_of_the_show_method(self):
        self.assert_done("--pause")
        self.addCleanup(self.command, "--resume")
        pictures = set()
        # The first --next may come on the translation, where a tick too
        # would bring a new term; those after it come on a term, where a tick
        # would bring its translation.
        for _ in range(6):
            self.assert_done("--next")
            # A moment for the picture, which may be that of the last pair.
            time.sleep(REPAINT)
            pixels, blue, red = self.picture()
            self.assertEqual((blue, red), (True, False), "the card does not show a term alone")
            pictures.add(str(pixels))
        self.assertGreater(len(pictures), 1, "six --next showed one pair")

    def test_hide_show_and_toggle_set_whether_the_card_is_shown(self):
        place = self.geometry(self.card)
        for option, shown in [("--hide", False), ("--hide", False), ("--show", True),
                              ("--show", True), ("--toggle", False), ("--toggle", True)]:
            with self.subTest(option=option, shown=shown):
                self.assert_done(option)
                self.wait_mapped(self.card, shown)
        self.assertEqual(self.geometry(self.card), place)

    def test_a_wrong_argument_exits_2_with_the_usage_and_leaves_the_card_alone(self):
        # Each names the argument at fault; a command read from it would
        # hide the card, stop its rotation or end it.
        for args, wrong in [(["--hid"], "--hid"), (["-hide"], "-hide"), (["hide"], "hide"),
                            (["--HIDE"], "--HIDE"), (["--quit=now"], "--quit=now"),
                            (["--hide", "now"], "now"), (["--pause", "--hide"], "--hide"),
                            (["--help", "--quit"], "--quit"), (["--version", ""], "")]:
            with self.subTest(args=args):
                result = self.command(*args)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                message, usage = result.stderr.splitlines()
                self.assertTrue(message.startswith("lexaro: ") and message.endswith(f" {wrong}"),
                                message)
                self.assertTrue(usage.startswith("Usage: lexaro [--next | "), usage)
        self.assertEqual(self.windows(), [self.card])
        self.assert_rotation(running=True)
        self.assertIsNone(self.card_process.poll())

    def test_a_plain_second_start_ends_silently_and_commands_still_reach_the_first(self):
        place = self.geometry(self.card)
        second = self.start()
        self.assert_refused_status(self.wait_exit(second))
        self.assertEqual(second.output, b"")
        self.assertEqual(self.windows(), [self.card])
        self.assertEqual(self.geometry(self.card), place)
        self.assert_done("--hide")
        self.wait_mapped(self.card, False)
        self.assert_done("--show")
        self.wait_mapped(self.card, True)

    def test_known_and_again_exit_1_while_learning_from_marks_is_off(self):
        for option in ("--known", "--again"):
            with self.subTest(option=option):
                result = self.command(option)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", "Learning from marks is switched off in the settings\n"))

    def test_another_user_cannot_drive_the_card(self):
        if os.getuid() != 0:
            self.skipTest("only root can run a command as another user")
        nobody = pwd.getpwnam("nobody")
        as_nobody = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
        socket = socket_path(self.runtime, self.home)
        mode = os.stat(socket).st_mode
        self.assertTrue(stat.S_ISSOCK(mode))
        self.assertEqual(stat.S_IMODE(mode) & 0o077, 0, "the socket is the user's alone")

        # The other user runs a copy of the program of their own: the build
        # may lie where they cannot go (root's home folder).
        folder = tempfile.mkdtemp(prefix="lexaro-e2e-nobody-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        program = shutil.copy(self.program, folder)
        os.chmod(program, 0o755)

        def run_as_nobody(option):
            return subprocess.run([program, option], cwd=folder, env=self.env,
                                  capture_output=True, text=True, timeout=self.timeout,
                                  **as_nobody)
        try:
            run_as_nobody("--version")
        except PermissionError as error:
            self.skipTest(f"nobody cannot run the program from {folder}: {error}")

        # Opened up, so that the connection reaches the card, whose own check
        # of the peer is what turns it away.
        os.chmod(self.runtime, 0o711)
        os.chmod(socket, 0o777)
        self.addCleanup(os.chmod, self.runtime, 0o700)
        self.addCleanup(os.chmod, socket, stat.S_IMODE(mode))
        for option in ("--hide", "--quit"):
            with self.subTest(option=option):
                result = run_as_nobody(option)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", "Lexaro did not answer\n"))
        self.assertEqual(self.windows(), [self.card])
        self.assertIsNone(self.card_process.poll())
        # The card still answers its own user.
        self.assert_done("--pause")
        self.assert_done("--resume")

    def test_with_the_about_box_open_next_is_busy_after_2_seconds_and_pause_runs_at_once(self):
        self.click_window(self.card, button=3)
        self.wait_for(lambda: self.popups(), message="the menu did not open")
        self.xdotool("key", "a")
        [about] = self.wait_windows(title="About")
        # Out of the way of the card, over which it opens.
        self.xdotool("windowmove", "--sync", str(about), "700", "700")

        def close_about():
            if self.windows("About"):
                self.focus(about)
                self.xdotool("key", "Escape")
                self.wait_for(lambda: not self.windows("About"), message="the About box stayed")
        self.addCleanup(close_about)

        busy = self.command("--next")
        self.assertEqual((busy.returncode, busy.stdout, busy.stderr),
                         (3, "", "Lexaro is busy: a dialog of the card is open\n"))
        self.assertGreaterEqual(busy.seconds, BUSY_WAIT - 0.05)
        self.assertLess(busy.seconds, BUSY_WAIT + 2)

        for option, check in [("--pause", lambda: self.assert_rotation(running=False)),
                              ("--resume", lambda: self.assert_rotation(running=True)),
                              ("--hide", lambda: self.wait_mapped(self.card, False)),
                              ("--show", lambda: self.wait_mapped(self.card, True))]:
            with self.subTest(option=option):
                self.assertLess(self.assert_done(option).seconds, BUSY_WAIT / 2)
                check()

        close_about()
        self.assert_done("--next")


class CardPerTest(Commands):
    """Tests that start, end or kill cards of their own."""

    def test_quit_saves_the_configuration_and_returns_once_the_card_is_gone(self):
        os.remove(self.config_path)
        card_process = self.start()
        self.wait_windows()
        self.assert_done("--quit")
        # The card is gone and its settings are saved by now.
        self.assertEqual(self.windows(), [])
        lines = self.read_config().splitlines()
        self.assertEqual([line.split("=")[0] for line in lines], KEY_ORDER)
        self.assertIn("PosX=515", lines)
        self.assertEqual(self.wait_exit(card_process), 0)
        self.assertFalse(os.path.exists(socket_path(self.runtime, self.home)),
                         "the card takes its socket away")

    def test_without_a_card_a_command_fails_at_once_and_help_and_version_need_none(self):
        for option in ("--next", "--known", "--again", "--hide", "--pause", "--resume",
                       "--quit"):
            with self.subTest(option=option):
                result = self.command(option)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", "Lexaro is not running\n"))
                self.assertLess(result.seconds, AT_ONCE)

        with open(os.path.join(os.path.dirname(__file__), "../../CMakeLists.txt")) as f:
            version = re.search(r"project\(lexaro VERSION (\S+)", f.read()).group(1)
        result = self.assert_done_with_output("--version")
        self.assertEqual(result.stdout, f"Lexaro {version}\n")
        result = self.assert_done_with_output("--help")
        self.assertTrue(result.stdout.startswith("Usage: lexaro [--next | "))
        for option in ("--next", "--known", "--again", "--show", "--hide", "--toggle",
                       "--pause", "--resume", "--quit", "--help", "--version"):
            self.assertRegex(result.stdout, rf"\n  {option} +\S")

    def assert_done_with_output(self, option):
        result = self.command(option)
        self.assertEqual((result.returncode, result.stderr), (0, ""), option)
        self.assertLess(result.seconds, AT_ONCE)
        return result

    def test_show_and_toggle_start_a_card_when_none_runs(self):
        for option in ("--show", "--toggle"):
            with self.subTest(option=option):
                card_process = self.start(option)
                [card] = self.wait_windows()
                self.assertEqual(self.geometry(card), PLACE)
                self.assertIsNone(card_process.poll(), "the card runs on")
                self.assert_done("--quit")
                self.assertEqual(self.wait_exit(card_process), 0)

    def test_without_a_runtime_folder_the_card_listens_in_a_private_folder_in_tmp(self):
        folder = f"/tmp/lexaro-{os.getuid()}"
        socket = socket_path(folder, self.home)
        for runtime in (None, "relative/folder"):
            with self.subTest(runtime=runtime):
                if runtime is None:
                    del self.env["XDG_RUNTIME_DIR"]
                else:
                    self.env["XDG_RUNTIME_DIR"] = runtime
                card_process = self.start()
                self.wait_windows()
                self.assertTrue(stat.S_ISSOCK(os.stat(socket).st_mode))
                info = os.lstat(folder)
                self.assertTrue(stat.S_ISDIR(info.st_mode))
                self.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (os.getuid(), 0o700))
                self.assert_done("--quit")
                self.assertEqual(self.wait_exit(card_process), 0)
                self.assertFalse(os.path.exists(socket))

    def test_after_a_kill_the_next_card_takes_the_commands(self):
        first = self.start()
        self.wait_windows()
        first.kill()
        first.wait()
        self.assertTrue(os.path.exists(socket_path(self.runtime, self.home)),
                        "a killed card leaves its socket behind")
        result = self.command("--next")
        self.assertEqual((result.returncode, result.stderr), (1, "Lexaro is not running\n"))
        self.assertLess(result.seconds, AT_ONCE)

        self.start()
        [card] = self.wait_windows()
        self.assert_done("--hide")
        self.wait_mapped(card, False)
        self.assert_done("--show")
        self.wait_mapped(card, True)


if __name__ == "__main__":
    unittest.main()
