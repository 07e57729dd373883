"""The desktops that users run, started for a test as their sessions start them:
the window managers Debian ships for the major desktops on the test's X
server, XFCE's panel, and GNOME Shell headless, whose Xwayland stands in for
the test's X server."""

import ast
import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

# The window managers, as each desktop's session starts them on an X server:
# (command, the package that brings it).
MANAGERS = {
    "xfwm4": (["xfwm4", "--compositor=off"], "xfwm4"),
    "mutter": (["mutter", "--x11", "--replace"], "mutter"),
    # marco ends at once without the MATE settings' schemas.
    "marco": (["marco", "--replace", "--no-composite"],
              "marco and mate-settings-daemon-common"),
    "metacity": (["metacity", "--replace"], "metacity"),
    "openbox": (["openbox"], "openbox"),
}

# The test's own GNOME Shell extension, which lets org.gnome.Shell.Eval answer.
EXTENSION_UUID = "lexaro-tests@quendale.example"
EXTENSION_JS = """function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
"""

# XFCE's panel with only its notification area (the "systray" plugin, which
# shows StatusNotifierItems and XEmbed icons alike), along the bottom of the
# screen, as its settings write it.
PANEL_HEIGHT = 32
XFCE_PANEL_XML = f"""<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="{PANEL_HEIGHT}"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


def wait_until(condition, timeout, message):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(message)


def xprop(env, *args):
    """What xprop prints, or "" where the window is gone."""
    result = subprocess.run(["xprop", *args], env=env, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


def window_manager_runs(env):
    """Whether a window manager has announced itself on the root window."""
    return "window id #" in xprop(env, "-root", "_NET_SUPPORTING_WM_CHECK")


def window_state(env, window):
    """The window's _NET_WM_STATE atoms, as its window manager keeps them."""
    line = xprop(env, "-id", str(window), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_\w+", line.partition("=")[2]))


def stacking(env):
    """The managed windows from the bottom up (_NET_CLIENT_LIST_STACKING)."""
    line = xprop(env, "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", line.partition("#")[2])]


def log_file(folder, name):
    """A file for what a helper says, to tell when it fails."""
    return open(os.path.join(folder, name), "w+b")


def read_log(log):
    log.flush()
    log.seek(0)
    return log.read().decode(errors="replace")[-2000:]


def managed_windows(env):
    """The windows the window manager manages (_NET_CLIENT_LIST)."""
    line = xprop(env, "-root", "_NET_CLIENT_LIST")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", line.partition("#")[2])]


def manages_a_new_window(env):
    """Whether a window mapped now is managed: a manager that has announced
    itself may still be starting, and openbox then loses a window's map."""
    probe = subprocess.Popen(["xev", "-name", "lexaro-e2e-probe", "-geometry", "10x10+0+0"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", "^lexaro-e2e-probe$"],
                                   env=env, capture_output=True, text=True).stdout.split()
            if found and int(found[0]) in managed_windows(env):
                return True
            time.sleep(0.05)
        return False
    finally:
        probe.kill()
        probe.wait()


def start_window_manager(test, argv):
    """Starts a window manager on the test's display and waits until it manages."""
    with log_file(test.home, "window-manager.log") as log:
        manager = test.x.start_helper(argv, test.env, log=log)
        try:
            wait_until(lambda: manager.poll() is not None or (
                window_manager_runs(test.env) and manages_a_new_window(test.env)),
                30, f"{argv[0]} did not start")
        except AssertionError:
            test.fail(f"{argv[0]} did not start: {read_log(log)}")
        if manager.poll() is not None:
            test.fail(f"{argv[0]} ended with status {manager.returncode}: {read_log(log)}")
        # The probe is gone from the manager's list before the test begins.
        wait_until(lambda: not managed_windows(test.env), 10, "the probe window stayed")
    return manager


class XfcePanel:
    """XFCE's panel, with its notification area, on the test's display and
    session bus; its configuration lives in the test's HOME."""

    def __init__(self, test):
        self.test = test
        folder = os.path.join(test.home, ".config/xfce4/xfconf/xfce-perchannel-xml")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "xfce4-panel.xml"), "w", encoding="utf-8") as f:
            f.write(XFCE_PANEL_XML)
        self.log = log_file(test.home, "xfce4-panel.log")
        test.addCleanup(self.log.close)
        self.proc = None

    def start(self):
        self.proc = self.test.x.start_helper(["xfce4-panel"], self.test.env, log=self.log)
        return self.proc

    def restart(self):
        """As XFCE's settings restart it: the running panel starts a new one and ends."""
        self.command("--restart")

    def quit(self):
        self.command("--quit")
        self.proc.wait(timeout=10)

    def command(self, option):
        result = subprocess.run(["xfce4-panel", option], env=self.test.env, capture_output=True,
                                text=True, timeout=20)
        if result.returncode != 0:
            self.test.fail(f"xfce4-panel {option}: {result.stderr}\n{read_log(self.log)}")


class GnomeShell:
    """GNOME Shell 43, headless, as a GNOME session on Wayland runs it: with a
    virtual monitor, Xwayland for X clients, session and system buses of its
    own, and the test's extension that lets org.gnome.Shell.Eval answer. It
    stands in for the test's X server (`display`, `start_helper`, `stop`);
    `env` is what its clients need."""

    width, height = 1280, 800

    def __init__(self, home, runtime):
        self.helpers = []
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="lexaro-e2e-gnome-")
        try:
            self._start(home, runtime)
        except BaseException:
            self.stop()
            raise

    def _bus(self, address=None):
        # The address comes through a pipe of its own: the services that the
        # bus starts write to its standard output.
        read_end, write_end = os.pipe()
        argv = ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"]
        if address:
            argv.append(f"--address={address}")
        # The services it starts live in the test's HOME and runtime folder.
        bus = subprocess.Popen(argv, env=self.env, pass_fds=[write_end],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(bus)
        with os.fdopen(read_end, "rb") as pipe:
            found = pipe.readline().decode().strip()
        if not found:
            raise AssertionError("dbus-daemon did not start")
        return found

    def _start(self, home, runtime):
        extension = os.path.join(home, ".local/share/gnome-shell/extensions", EXTENSION_UUID)
        os.makedirs(extension)
        with open(os.path.join(extension, "metadata.json"), "w", encoding="utf-8") as f:
            json.dump({"uuid": EXTENSION_UUID, "name": "Lexaro's tests",
                       "description": "Lets the tests ask the shell", "shell-version": ["43"]}, f)
        with open(os.path.join(extension, "extension.js"), "w", encoding="utf-8") as f:
            f.write(EXTENSION_JS)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }
        # Without a system bus of its own the shell ends on logind.
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus(f"unix:path={self.folder}/system-bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus()
        subprocess.run(["gsettings", "set", "org.gnome.shell", "enabled-extensions",
                        f"['{EXTENSION_UUID}']"], env=self.env, check=True, timeout=20)
        self.log = open(os.path.join(self.folder, "gnome-shell.log"), "w+b")
        self.shell = subprocess.Popen(
            ["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
             f"{self.width}x{self.height}"], env=self.env, stdout=self.log, stderr=self.log)
        said = re.compile(rb"Using public X11 display (:\d+)")

        def display():
            with open(self.log.name, "rb") as log:
                found = said.search(log.read())
            if self.shell.poll() is not None:
                raise AssertionError(f"gnome-shell ended: {read_log(self.log)}")
            return found and found.group(1).decode()

        wait_until(display, 30, "gnome-shell started no Xwayland")
        self.display = display()
        [auth] = glob.glob(os.path.join(runtime, ".mutter-Xwaylandauth.*"))
        self.env.update({"DISPLAY": self.display, "XAUTHORITY": auth,
                         "WAYLAND_DISPLAY": "wayland-0"})
        wait_until(lambda: self.eval("1", check=False) == 1, 30,
                   f"gnome-shell did not answer Eval: {read_log(self.log)}")
        # The shell starts in its overview, which holds the focus until the
        # user leaves it for the desktop.
        wait_until(lambda: self.eval("""(() => {
                const main = imports.ui.main;
                if (!main.layoutManager._startingUp)
                    main.overview.hide();
                return !main.layoutManager._startingUp && !main.overview.visible;
            })()"""), 30, "gnome-shell stayed in its overview")

    def eval(self, script, check=True):
        """What a JavaScript expression evaluates to in the shell (which sends
        it as JSON)."""
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
             "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", script],
            env=self.env, capture_output=True, text=True, timeout=20)
        found = re.fullmatch(r"""\((true|false), ('(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")\)\n?""",
                             result.stdout, re.DOTALL)
        if not found or found.group(1) != "true":
            if check:
                raise AssertionError(f"Eval {script!r}: {result.stdout}{result.stderr}")
            return None
        # GVariant's quoted string escapes as Python's does.
        return json.loads(ast.literal_eval(found.group(2)))

    def windows(self):
        """The shell's windows from the bottom of the stack up, with what the
        shell knows of each."""
        return self.eval("""global.display.sort_windows_by_stacking(
            global.display.list_all_windows()).map(w => ({
                title: w.get_title(),
                rect: [w.get_frame_rect().x, w.get_frame_rect().y,
                       w.get_frame_rect().width, w.get_frame_rect().height],
                layer: w.get_layer(), above: w.is_above(),
                skipTaskbar: w.is_skip_taskbar(), focus: w.has_focus(),
                wayland: w.get_client_type() == imports.gi.Meta.WindowClientType.WAYLAND,
                alttab: global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL, null)
                    .includes(w)}))""")

    def focus_window(self):
        """The title of the window with the focus, or None."""
        return self.eval("global.display.focus_window && global.display.focus_window.get_title()")

    def start_helper(self, argv, env, log=None):
        self.helpers.append(subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                             stderr=log or subprocess.DEVNULL))
        return self.helpers[-1]

    def stop(self):
        for helper in self.helpers:
            helper.kill()
            helper.wait()
        shell = getattr(self, "shell", None)
        if shell:
            # Ended as a session ends it, so that Xwayland goes with it and
            # leaves no display's lock behind.
            shell.terminate()
            try:
                shell.wait(timeout=10)
            except subprocess.TimeoutExpired:
                shell.kill()
                shell.wait()
            self.log.close()
        for proc in self.processes:
            proc.kill()
            proc.wait()
        shutil.rmtree(self.folder, True)
