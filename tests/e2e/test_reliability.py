"""Nothing the user changed is lost, and the program always starts again."""

import os
import re
import resource
import signal
import subprocess
import time
import unittest

from harness import BIN, LOCK_NAME, Session, TITLE


def strace_calls(lines):
    """The calls of an `strace -f` log, one a line, in the order they began:
    a call that another thread interrupted is joined with its resumption."""
    calls, unfinished = [], {}
    for line in lines:
        pid, _, call = line.rstrip("\n").partition(" ")
        call = call.strip()
        if call.endswith("<unfinished ...>"):
            unfinished[pid] = len(calls)
            calls.append(call[:-len("<unfinished ...>")].rstrip())
        elif call.startswith("<... ") and pid in unfinished:
            calls[unfinished.pop(pid)] += call.split(" resumed>", 1)[1]
        elif call:
            calls.append(call)
    return calls


def failed_save_box(session, card):
    """The box that tells of a failed save: the card is gone and a window of
    the program's title has taken its place."""
    size = session.geometry(card)[2:]
    boxes = []

    def box_shown():
        boxes[:] = session.windows()
        return len(boxes) == 1 and session.geometry(boxes[0])[2:] != size

    session.wait_for(box_shown, message="no box told of the failed save")
    return boxes[0]


def answer_box(session, card):
    box = failed_save_box(session, card)
    session.xdotool("windowfocus", "--sync", str(box))
    session.xdotool("key", "Return")


class Reliability(Session):

    def drag_card(self, card, dx, dy):
        x, y, _, _ = self.geometry(card)
        self.xdotool("mousemove", "--sync", str(x + 20), str(y + 20))
        self.xdotool("mousedown", "1")
        for step in range(1, 6):
            self.xdotool("mousemove", "--sync", str(x + 20 + dx * step // 5),
                         str(y + 20 + dy * step // 5))
        self.xdotool("mouseup", "1")
        self.wait_for(lambda: self.geometry(card)[:2] == (x + dx, y + dy),
                      message="the card did not follow the pointer")
        return x + dx, y + dy

    def test_stop_signals_close_the_card_as_the_close_command_does(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal.Signals(number).name):
                if os.path.exists(self.config_path):
                    os.remove(self.config_path)
                proc = self.start()
                [card] = self.wait_windows()
                x, y = self.drag_card(card, 40, -30)
                proc.send_signal(number)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertIn(f"[Window]\nPosX={x}\nPosY={y}\nWidth=250\nHeight=75\n",
                              self.read_config())
                self.assertFalse(os.path.exists(os.path.join(self.home, LOCK_NAME)))

    def test_a_stop_signal_ends_an_open_about_box_or_settings_dialog_first(self):
        for key, title in (("a", "About"), ("s", f"{TITLE} - Settings")):
            with self.subTest(dialog=title):
                if os.path.exists(self.config_path):
                    os.remove(self.config_path)
                proc = self.start()
                [card] = self.wait_windows()
                self.click_window(card, button=3)
                self.wait_for(lambda: self.popups(), message="the menu did not open")
                self.xdotool("key", key)
                self.wait_windows(title=title)
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertIn("[Window]\nPosX=515\nPosY=474\n", self.read_config())

    def test_saving_never_removes_the_file_and_syncs_the_new_one_before_it_takes_its_place(self):
        self.write_config("# kept\n[Window]\nPosX=10\n")
        log = os.path.join(self.work, "strace.log")
        env = dict(self.env)
        if "ASAN_OPTIONS" in env:
            # The leak checker cannot run under a tracer.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        proc = subprocess.Popen(
            ["strace", "-f", "-o", log, "-e", "trace=openat,close,fsync,fdatasync,unlink,"
             "unlinkat,rename,renameat,renameat2", BIN],
            cwd=self.work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        [card] = self.wait_windows(timeout=20)
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(proc, timeout=20), 0)
        self.assertTrue(self.read_config().startswith("# kept\n[Window]\nPosX=10\n"))

        config = re.escape(self.config_path)
        with open(log) as f:
            calls = strace_calls(f)
        self.assertFalse([c for c in calls if re.match(rf'unlink(at)?\(.*"{config}"', c)],
                         "the configuration file was removed")
        renames = [c for c in calls if re.match(rf'rename\w*\(.*"([^"]+)", .*"{config}"\)\s+= 0', c)]
        self.assertEqual(len(renames), 1, renames)
        renamed = re.match(r'rename\w*\((?:AT_FDCWD, )?"([^"]+)"', renames[0]).group(1)
        # The renamed file was opened and synced before the rename.
        index = calls.index(renames[0])
        opened = [re.search(r"= (\d+)$", c).group(1) for c in calls[:index]
                  if c.startswith("openat(") and f'"{renamed}"' in c and re.search(r"= \d+$", c)]
        self.assertTrue(opened)
        self.assertTrue([c for c in calls[:index] if re.match(rf"f(data)?sync\({opened[-1]}\)\s+= 0", c)],
                        "the new file was not synced before the rename")

    def test_a_save_cut_short_by_a_file_size_limit_leaves_the_previous_file_intact(self):
        old = "# my settings\n[General]\nShowType=3\n[Window]\nPosX=100\nPosY=200\n"
        self.write_config(old)

        def small_disk():
            # Writes beyond 64 bytes fail as on a full disk.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

        proc = subprocess.Popen([BIN], cwd=self.work, env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=small_disk)
        self.processes.append(proc)
        [card] = self.wait_windows()
        self.send_close_request(card)
        answer_box(self, card)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.read_config(), old)
        self.assertEqual(sorted(os.listdir(self.home)), [".Lexaro v2.0"] +
                         sorted(n for n in os.listdir(self.home) if n.startswith(".cache")
                                or n.startswith(".config") or n.startswith(".dbus")
                                or n.startswith(".local")), "no half-written file is left")

    def test_a_lock_file_naming_an_unrelated_live_process_does_not_block_a_start(self):
        lock = os.path.join(self.home, LOCK_NAME)
        with open(lock, "w") as f:
            f.write(f"{self.x.proc.pid}\0")
        os.chmod(lock, 0o600)
        proc = self.start()
        [card] = self.wait_windows()
        second = self.start()
        self.assertNotEqual(self.wait_exit(second), 0, "a real second instance is still refused")
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(proc), 0)

    def test_a_second_start_while_the_first_shows_a_message_box_ends_silently(self):
        os.remove(os.path.join(self.work, "default.dat"))
        first = self.start()
        [box] = self.wait_windows()
        second = self.start()
        self.assertNotEqual(self.wait_exit(second), 0)
        self.assertEqual(second.output, b"")
        self.assertEqual(self.windows(), [box])
        self.assertIsNone(first.poll())

    def test_rapid_double_clicks_over_many_ticks_do_not_grow_memory(self):
        ticks = int(os.environ.get("LEXARO_SOAK_TICKS", "12"))
        self.write_config("[General]\nTimerInterval=1000\n")
        proc = self.start()
        [card] = self.wait_windows()
        x, y, width, height = self.geometry(card)
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))

        def resident_kib():
            with open(f"/proc/{proc.pid}/status") as f:
                return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))

        def soak(seconds):
            deadline = time.time() + seconds
            while time.time() < deadline:
                self.xdotool("click", "--repeat", "2", "--delay", "40", "1")
                time.sleep(0.15)

        soak(3)
        before = resident_kib()
        soak(ticks)
        after = resident_kib()
        self.assertIsNone(proc.poll())
        # A sanitizer build holds freed memory back on purpose; there the leak
        # checker at exit judges instead.
        if "ASAN_OPTIONS" not in os.environ:
            self.assertLess(after - before, 512,
                            f"resident memory grew from {before} to {after} KiB")
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(proc), 0)



class FullDisk(Session):
    """A home folder on a small file system with no room left."""

    def setUp(self):
        super().setUp()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "lexaro-test",
                                  self.home], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"no small file system can be mounted here: {mounted.stderr.strip()}")
        # Runs before the folder is removed (cleanups run last in, first out).
        self.addCleanup(subprocess.run, ["umount", "-l", self.home])

    def fill_disk(self):
        fd = os.open(os.path.join(self.home, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while True:
                os.write(fd, b"\0" * 4096)
        except OSError:
            pass
        finally:
            os.close(fd)

    def test_at_start_no_box_appears_and_a_second_start_is_refused(self):
        self.fill_disk()
        first = self.start()
        [card] = self.wait_windows()
        second = self.start()
        self.assertNotEqual(self.wait_exit(second), 0)
        self.assertEqual(second.output, b"")
        time.sleep(0.5)
        self.assertEqual(self.windows(), [card], "the card and nothing else")
        self.assertIsNone(first.poll())

        # With room again the card closes and saves as ever.
        os.remove(os.path.join(self.home, "filler"))
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(first), 0)
        self.assertIn("[Window]\nPosX=515\n", self.read_config())
        self.assertFalse(os.path.exists(os.path.join(self.home, LOCK_NAME)))

    def test_at_close_a_box_tells_of_the_failed_save_and_the_program_ends(self):
        old = "# mine\n[General]\nShowType=3\n"
        for answer in ("OK", "stop signal"):
            with self.subTest(answer=answer):
                self.write_config(old)
                self.fill_disk()
                proc = self.start()
                [card] = self.wait_windows()
                self.send_close_request(card)
                if answer == "OK":
                    answer_box(self, card)
                else:
                    failed_save_box(self, card)
                    proc.send_signal(signal.SIGTERM)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.read_config(), old)
                self.assertEqual(sorted(n for n in os.listdir(self.home) if "Lexaro" in n),
                                 [".Lexaro v2.0"], "no half-written file is left")
                os.remove(os.path.join(self.home, "filler"))

    def test_a_stop_signal_ends_the_program_at_once_and_says_why_on_standard_error(self):
        old = "# mine\n[General]\nShowType=3\n"
        self.write_config(old)
        self.fill_disk()
        proc = self.start()
        self.wait_windows()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc, timeout=5), 0)
        self.assertIn(f"The settings could not be saved to {self.config_path}: "
                      "No space left on device\n", proc.output.decode())
        self.assertEqual(self.read_config(), old)


if __name__ == "__main__":
    unittest.main()
