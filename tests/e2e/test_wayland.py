"""On a Wayland session the card goes to XWayland, where it can be placed and kept on top."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN, TITLE, Session

SOCKET = "lexaro-e2e-wayland"


def dead_display():
    """An X display name that no server answers."""
    number = 900
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


class WaylandSession(Session):
    """The test's X server, and beside it a headless Wayland compositor."""

    def setUp(self):
        super().setUp()
        # mkdtemp makes it private to the user, as Wayland requires.
        self.runtime = tempfile.mkdtemp(prefix="lexaro-e2e-runtime-")
        self.addCleanup(shutil.rmtree, self.runtime, True)
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0"],
            env={**self.env, "XDG_RUNTIME_DIR": self.runtime},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(weston.wait)
        self.addCleanup(weston.terminate)
        self.wait_for(lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), timeout=10,
                      message="the Wayland compositor did not start")

    def start_logged(self, case, env):
        """The program with its Wayland traffic written to a log; returns the log's path."""
        home = os.path.join(self.home, case)
        os.mkdir(home)
        log = os.path.join(home, "wayland.log")
        env = {**self.env, **env, "HOME": home, "XDG_RUNTIME_DIR": self.runtime,
               "WAYLAND_DEBUG": "client"}
        with open(log, "wb") as out:
            proc = subprocess.Popen([BIN], cwd=self.work, env=env, stdout=out, stderr=out)
        self.processes.append(proc)
        return proc, log

    def test_the_card_prefers_x11_falls_back_to_wayland_and_follows_the_users_choice(self):
        cases = [
            # (case, environment, where the card goes)
            ("xwayland", {"WAYLAND_DISPLAY": SOCKET}, "x11"),
            ("no-compositor", {"WAYLAND_DISPLAY": "lexaro-e2e-nobody"}, "x11"),
            ("no-x-server", {"WAYLAND_DISPLAY": SOCKET, "DISPLAY": dead_display()}, "wayland"),
            ("users-choice", {"WAYLAND_DISPLAY": SOCKET, "GDK_BACKEND": "wayland"}, "wayland"),
        ]
        for case, env, where in cases:
            with self.subTest(case):
                proc, log = self.start_logged(case, env)
                if where == "x11":
                    self.wait_windows()
                    with open(log, "rb") as f:
                        self.assertNotIn(b"wl_display@", f.read(), "no Wayland connection")
                else:
                    def titled_on_wayland():
                        with open(log, "rb") as f:
                            return f'set_title("{TITLE}")'.encode() in f.read()
                    self.wait_for(titled_on_wayland, timeout=10,
                                  message="no card window on the Wayland compositor")
                    self.assertEqual(self.windows(), [], "nothing on the X server")
                self.assertIsNone(proc.poll(), "the card keeps running")
                proc.kill()
                proc.wait()


if __name__ == "__main__":
    unittest.main()
