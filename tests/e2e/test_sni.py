"""The card's item on the session bus (StatusNotifierItem), as a desktop's panel
shows it: a real host from Debian (gtk-sni-tray-standalone, which brings its
own watcher) on a private session bus, as dbus-run-session gives one."""

import ast
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import test_menus
from cases import TrayCases
from desktops import MANAGERS, PANEL_HEIGHT, XfcePanel, start_window_manager
from harness import TITLE, Session
from images import read_png

HOST = "gtk-sni-tray-standalone"
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"
MENU_PATH = "/MenuBar"
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                     "../../data/linux/share/icons/hicolor")
# The commands' ids in the item's menu, as the card numbers them.
ABOUT, START_STOP, SHOW_HIDE, CLOSE = 10002, 10003, 10004, 10005
# The host's bar along the bottom of the screen, the card's icon first in it,
# apart from trayer's notification area at the top.
BAR_HEIGHT = 30
ICON_SPOT = (15, 1024 - BAR_HEIGHT // 2)

_TOKEN = re.compile(r"""\s*(?:
      (?P<string>b?'(?:[^'\\]|\\.)*'|b?"(?:[^"\\]|\\.)*")
    | (?P<number>-?0x[0-9a-fA-F]+|-?\d+)
    | (?P<word>@\S+|[a-z][a-z0-9]*)
    | (?P<mark>[()\[\]{}<>,:])
    )""", re.VERBOSE)


def parse_gvariant(text):
    """A value as `gdbus call` prints it (GVariant's text form), in Python terms:
    tuples, lists, dicts, strings, numbers and booleans; a variant is its value."""
    tokens, pos = [], 0
    while text[pos:].strip():
        match = _TOKEN.match(text, pos)
        if not match:
            raise ValueError(f"cannot read {text[pos:pos + 40]!r}")
        tokens.append((match.lastgroup, match.group(match.lastgroup)))
        pos = match.end()

    def value(i):
        kind, token = tokens[i]
        if kind == "string":
            return ast.literal_eval(token), i + 1
        if kind == "number":
            return int(token, 0), i + 1
        if kind == "word":
            if token in ("true", "false"):
                return token == "true", i + 1
            # A type's name before its value.
            return value(i + 1)
        closing = {"(": ")", "[": "]", "{": "}", "<": ">"}[token]
        if token == "<":
            inner, i = value(i + 1)
            return inner, i + 1
        items, i = [], i + 1
        while tokens[i][1] != closing:
            item, i = value(i)
            if token == "{":
                assert tokens[i][1] == ":"
                item_value, i = value(i + 1)
                item = (item, item_value)
            items.append(item)
            if tokens[i][1] == ",":
                i += 1
        i += 1
        return {"(": tuple, "[": list, "{": dict}[token](items), i

    result, end = value(0)
    if end != len(tokens):
        raise ValueError(f"more after the value: {text!r}")
    return result


class SessionBus:
    """A private session bus for the test, as dbus-run-session starts one."""

    def setUp(self):
        if not shutil.which("dbus-daemon"):
            self.skipTest("no dbus-daemon (package dbus-daemon)")
        super().setUp()
        # The services it starts (XFCE's settings store) live in the test's HOME.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(bus.wait)
        self.addCleanup(bus.kill)
        self.addCleanup(bus.stdout.close)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    def gdbus(self, dest, path, method, *args, check=True):
        """What a method call answers, read into Python values."""
        result = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path",
                                 path, "--method", method, *args],
                                env=self.env, capture_output=True, text=True, timeout=10)
        if check and result.returncode != 0:
            self.fail(f"{method}: {result.stderr}")
        return parse_gvariant(result.stdout) if result.returncode == 0 else None


class ItemSession(SessionBus, Session):
    """A test with a StatusNotifierItem host that a panel would be."""

    def setUp(self):
        if not shutil.which(HOST):
            self.skipTest(f"no {HOST} (package haskell-gtk-sni-tray-utils)")
        super().setUp()
        self.hosts = []

    def tearDown(self):
        super().tearDown()
        for host in self.hosts:
            if host.poll() is None:
                host.kill()
            host.wait()

    def start_host(self, tries=3):
        """The host with its own watcher, a bar along the bottom of the screen."""
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        host = subprocess.Popen([HOST, "--watcher", "--bottom", "--beginning", "--size",
                                 str(BAR_HEIGHT)], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=log)
        self.hosts.append(host)

        self.wait_for(lambda: self.host_registered() or host.poll() is not None, timeout=20,
                      message="the host's watcher did not start")
        if host.poll() is not None:
            log.seek(0)
            said = log.read().decode(errors="replace")
            # On a busy machine the host now and then asks its own watcher
            # before that has its object, and ends ("UnknownObject").
            if tries > 1 and "UnknownObject" in said:
                return self.start_host(tries - 1)
            self.fail(f"{HOST} ended: {said}")
        return host

    def host_registered(self):
        """Whether a watcher runs with a host registered."""
        props = self.gdbus(WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties.Get",
                           WATCHER, "IsStatusNotifierHostRegistered", check=False)
        return props == (True,)

    def registered_items(self):
        """The items' bus names (XFCE's watcher adds each one's object path)."""
        answer = self.gdbus(WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties.Get",
                            WATCHER, "RegisteredStatusNotifierItems", check=False)
        return [item.partition("/")[0] for item in answer[0]] if answer else []

    def wait_item(self, proc):
        """The card's item, once the watcher has it: its bus name."""
        name = f"org.kde.StatusNotifierItem-{proc.pid}-1"
        self.wait_for(lambda: name in self.registered_items(), timeout=10,
                      message=f"{name} did not register; the watcher has {self.registered_items()}")
        return name

    def item_properties(self, name):
        [properties] = self.gdbus(name, ITEM_PATH, "org.freedesktop.DBus.Properties.GetAll",
                                  "org.kde.StatusNotifierItem")
        return properties

    def activate(self, name):
        self.gdbus(name, ITEM_PATH, "org.kde.StatusNotifierItem.Activate", "0", "0")

    def click_event(self, name, item_id):
        self.gdbus(name, MENU_PATH, "com.canonical.dbusmenu.Event", str(item_id), "clicked",
                   "<0>", "0")

    def layout(self, name):
        """The menu's revision, and its items as (id, label, enabled), a separator
        as (id, "-", True)."""
        revision, (root, root_properties, children) = self.gdbus(
            name, MENU_PATH, "com.canonical.dbusmenu.GetLayout", "0", "--", "-1", "@as []")
        self.assertEqual((root, root_properties), (0, {"children-display": "submenu"}))
        items = []
        for item_id, properties, grandchildren in children:
            self.assertEqual(grandchildren, [])
            if properties.get("type") == "separator":
                items.append((item_id, "-", True))
            else:
                items.append((item_id, properties["label"], properties["enabled"]))
        return revision, items

    def signals(self, name, path, signal):
        """The arguments of each `signal` the item sends from `path` from now on,
        read into Python values: a list that grows as they come."""
        monitor = subprocess.Popen(["gdbus", "monitor", "--session", "--dest", name,
                                    "--object-path", path], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(monitor.stdout.close)
        self.addCleanup(monitor.wait)
        self.addCleanup(monitor.kill)
        arguments = []
        listening = threading.Event()
        sent = re.compile(r"^\S+: [\w.]+\." + signal + r" (\(.*\))$")

        def read():
            for line in monitor.stdout:
                # Told once the name's owner is known, which the bus answers
                # after it has taken the monitor's match rule.
                if " is owned by " in line:
                    listening.set()
                found = sent.match(line.strip())
                if found:
                    arguments.append(parse_gvariant(found.group(1)))
        threading.Thread(target=read, daemon=True).start()
        self.assertTrue(listening.wait(10), "gdbus monitor did not start")
        return arguments

    def labels(self, name):
        return [(label, enabled) for _, label, enabled in self.layout(name)[1]]

    def tray_icon_windows(self):
        """The card's tray icon windows that sit in trayer (not GTK's unplaced 10 x 10
        one); a window that goes while it is looked at is not counted."""
        out = self.xdotool("search", "--onlyvisible", "--name", "^lexaro$", check=False)
        docked = []
        for window in out.split():
            shape = self.xdotool("getwindowgeometry", "--shell", window, check=False)
            if shape and "WIDTH=10\nHEIGHT=10\n" not in shape:
                docked.append(int(window))
        return docked

    def host_shows_the_icon(self):
        """The card's yellow field among the host bar's pixels where the icon sits."""
        x, y = ICON_SPOT
        rows = self.screenshot(0, y - BAR_HEIGHT // 2, 2 * x, BAR_HEIGHT)
        return any(pixel == (255, 255, 0) for row in rows for pixel in row)


def menu(show_hide="_Hide", start_stop="S_top", about=True, close=True, known=True):
    """The item's menu as (label, enabled); `known`: the marks are enabled."""
    return [("_Settings", True), ("_About", about), ("-", True), (start_stop, True),
            ("I _know it", known), ("Show it a_gain", known), (show_hide, True), ("-", True),
            ("_Close", close)]


class ItemWithHost(ItemSession):

    def test_the_item_registers_with_its_icon_and_tooltip_and_no_tray_icon_docks(self):
        # A notification area is there too: the host's item stands in for it.
        self.start_tray_host()
        self.start_host()
        proc = self.start()
        self.wait_windows()
        name = self.wait_item(proc)
        properties = self.item_properties(name)
        self.assertEqual({key: properties[key] for key in
                          ("Category", "Id", "Title", "Status", "ItemIsMenu", "Menu", "IconName")},
                         {"Category": "ApplicationStatus", "Id": "lexaro", "Title": TITLE,
                          "Status": "Active", "ItemIsMenu": False, "Menu": MENU_PATH,
                          "IconName": ""})
        self.assertEqual(properties["ToolTip"], ("", [], TITLE, ""))
        # A mark brings the tooltip's line on the progress.
        new_tooltips = self.signals(name, ITEM_PATH, "NewToolTip")
        self.assertEqual(self.command("--known").returncode, 0)
        self.wait_for(lambda: new_tooltips == [()], message="no NewToolTip after a mark")
        self.assertEqual(self.item_properties(name)["ToolTip"],
                         ("", [], TITLE, "Marked pairs: 1, due today: 0"))
        pixmaps = properties["IconPixmap"]
        self.assertEqual([(width, height) for width, height, _ in pixmaps],
                         [(22, 22), (24, 24), (32, 32), (48, 48)])
        for width, height, data in pixmaps:
            with self.subTest(size=width):
                # The application icon's picture, opaque, as the hicolor PNG has it.
                _, _, rows = read_png(os.path.join(ICONS, f"{width}x{height}/apps/"
                                                   "com.quendale.Lexaro.png"))
                expected = [byte for row in rows for pixel in row for byte in (255, *pixel[:3])]
                self.assertEqual(list(data), expected)
        self.wait_for(self.host_shows_the_icon, message="the host does not show the icon")
        time.sleep(1)
        self.assertEqual(self.tray_icon_windows(), [], "the tray icon docked beside the item")

    def test_a_left_click_on_the_hosts_icon_and_activate_hide_and_show_the_card(self):
        self.write_config("[Window]\nPosX=300\nPosY=400\n")
        self.start_host()
        proc = self.start()
        [card] = self.wait_windows()
        name = self.wait_item(proc)
        self.wait_for(self.host_shows_the_icon, message="the host does not show the icon")
        self.click(*ICON_SPOT)
        self.wait_for(lambda: self.windows() == [], message="the host's click did not hide the card")
        self.assertEqual(self.labels(name), menu(show_hide="S_how"))
        self.activate(name)
        self.wait_for(lambda: self.windows() == [card], message="Activate did not show the card")
        self.assertEqual(self.geometry(card), (300, 400, 250, 75))
        self.activate(name)
        self.wait_for(lambda: self.windows() == [], message="Activate did not hide the card")

    def test_the_menu_holds_the_cards_commands_and_hosts_hear_of_each_change(self):
        # One pair and a comment: a pick that falls on the comment shows no
        # pair, and the marks are disabled.
        with open(os.path.join(self.work, "default.dat"), "w", encoding="utf-8") as f:
            f.write("pair\tпара\n# a comment\n")
        self.start_host()
        proc = self.start()
        self.wait_windows()
        name = self.wait_item(proc)
        revision, items = self.layout(name)
        self.assertEqual([item_id for item_id, _, _ in items],
                         [10001, ABOUT, 1, START_STOP, 10006, 10007, SHOW_HIDE, 2, CLOSE])
        pair = items[4][2]
        self.assertEqual([(label, enabled) for _, label, enabled in items],
                         menu(known=pair))

        # Hosts keep the layout they read until the card tells them it
        # changed: each change brings LayoutUpdated with the next revision,
        # before anyone asks for the layout again.
        updates = self.signals(name, MENU_PATH, "LayoutUpdated")

        def changed(action, expected):
            seen = len(updates)
            action()
            self.wait_for(lambda: len(updates) > seen, message=f"no LayoutUpdated for {expected}")
            self.assertEqual(self.labels(name), expected)

        changed(lambda: self.click_event(name, START_STOP), menu(start_stop="S_tart", known=pair))
        changed(lambda: self.activate(name), menu(start_stop="S_tart", show_hide="S_how",
                                                  known=pair))
        changed(lambda: self.activate(name), menu(start_stop="S_tart", known=pair))
        changed(lambda: self.click_event(name, ABOUT),
                menu(start_stop="S_tart", about=False, close=False, known=pair))
        [about] = self.wait_windows(title="About")
        # Close is disabled while the About box is open: a host's older menu
        # cannot close the card under it.
        self.click_event(name, CLOSE)
        time.sleep(0.5)
        self.assertIsNone(proc.poll(), "Close ran while the About box was open")

        def close_about():
            self.focus(about)
            self.xdotool("key", "Return")
        changed(close_about, menu(start_stop="S_tart", known=pair))

        # New picks until the marks have been disabled and enabled again.
        flips = 0
        for _ in range(60):
            seen = len(updates)
            self.assertEqual(self.command("--next").returncode, 0)
            time.sleep(0.2)
            if len(updates) > seen:
                pair = not pair
                flips += 1
                self.assertEqual(self.labels(name), menu(start_stop="S_tart", known=pair))
                if flips == 2:
                    break
        self.assertEqual(flips, 2, "the marks were never disabled and enabled again")
        self.assertEqual(updates, [(revision + n, 0) for n in range(1, len(updates) + 1)])
        self.assertEqual(self.layout(name)[0], revision + len(updates),
                         "every change was told before the layout was read")

    def test_the_hosts_menu_hides_the_card_and_close_from_the_item_saves_and_ends(self):
        self.start_host()
        proc = self.start()
        self.wait_windows()
        name = self.wait_item(proc)
        self.wait_for(self.host_shows_the_icon, message="the host does not show the icon")
        # The host draws the item's menu itself (libdbusmenu-gtk), with its keys.
        self.click(*ICON_SPOT, button=3)
        self.wait_for(lambda: self.popups(), message="the host's menu did not open")
        self.xdotool("key", "h")
        self.wait_for(lambda: self.windows() == [], message="Hide in the host's menu did not hide")
        self.click_event(name, CLOSE)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIn("[Window]\nPosX=515\nPosY=474\nWidth=250\nHeight=75\n", self.read_config())
        self.wait_for(lambda: name not in self.registered_items(),
                      message="the item stayed with the watcher")

    def test_a_watcher_that_starts_after_the_card_gets_the_item_and_the_tray_icon_goes(self):
        self.start_tray_host()
        proc = self.start()
        self.wait_windows()
        # The icon docks a moment after the card shows.
        icon = self.tray_icon()
        self.assertEqual(self.tray_icon_windows(), [icon])
        time.sleep(2)
        self.start_host()
        name = self.wait_item(proc)
        self.wait_for(lambda: self.tray_icon_windows() == [],
                      message="the tray icon stayed beside the item")
        self.assertEqual(self.labels(name), menu())
        self.activate(name)
        self.wait_for(lambda: self.windows() == [], message="Activate did not hide the card")

    def test_a_watcher_killed_while_the_card_is_hidden_brings_it_back(self):
        host = self.start_host()
        proc = self.start()
        [card] = self.wait_windows()
        name = self.wait_item(proc)
        self.activate(name)
        self.wait_for(lambda: self.windows() == [], message="Activate did not hide the card")
        host.kill()
        self.wait_for(lambda: self.windows() == [card], timeout=10,
                      message="the card stayed hidden without a host")
        # The card's own menu offers no Show/Hide now.
        self.click_window(card, button=3)
        self.wait_for(lambda: self.popups(), message="the menu did not open")
        self.xdotool("key", "h")
        time.sleep(0.5)
        self.assertEqual(self.windows(), [card], "there is no Hide to choose")
        self.xdotool("key", "Escape")
        # A host that comes again gets the item again.
        self.start_host()
        self.wait_item(proc)
        self.assertEqual(self.labels(name), menu())

    def test_with_a_notification_area_left_the_hidden_card_stays_hidden_behind_its_tray_icon(self):
        self.start_tray_host()
        host = self.start_host()
        proc = self.start()
        [card] = self.wait_windows()
        name = self.wait_item(proc)
        self.activate(name)
        self.wait_for(lambda: self.windows() == [], message="Activate did not hide the card")
        host.kill()
        icon = self.tray_icon()
        time.sleep(1)
        self.assertEqual(self.windows(), [], "the card came back though its icon docked")
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [card], message="the tray icon did not show the card")


class ItemInXfcePanel(ItemSession):
    """XFCE's own panel, whose notification area hosts the item (and XEmbed
    icons), under XFCE's window manager, as an XFCE session runs them."""

    def setUp(self):
        for program in ("xfce4-panel", "xfwm4"):
            if not shutil.which(program):
                self.skipTest(f"{program} is not installed (package {program})")
        super().setUp()
        start_window_manager(self, MANAGERS["xfwm4"][0])
        self.panel = XfcePanel(self)

    def start_panel(self):
        self.panel.start()
        self.wait_for(self.host_registered, timeout=20,
                      message="the panel's notification area did not start")

    def panel_icon(self):
        """Where the panel shows the card's icon (its yellow field), or None."""
        width, height = self.screen_size
        top = height - PANEL_HEIGHT - 2
        rows = self.screenshot(0, top, 400, PANEL_HEIGHT + 2)
        for y, row in enumerate(rows):
            for x, pixel in enumerate(row):
                if pixel == (255, 255, 0):
                    return x + 2, top + y + 2
        return None

    def click_panel_icon(self):
        found = []
        self.wait_for(lambda: found.append(self.panel_icon()) or found[-1],
                      message="the panel does not show the card's icon")
        self.click(*found[-1])
        # xdotool's move waits for a movement: the next click comes from elsewhere.
        self.xdotool("mousemove", "0", "0")

    def test_the_panel_shows_the_item_and_a_left_click_hides_and_shows_the_card(self):
        self.start_panel()
        proc = self.start()
        [card] = self.wait_windows()
        self.wait_item(proc)
        for shown in (False, True):
            self.click_panel_icon()
            self.wait_for(lambda: (self.windows() == [card]) == shown,
                          message="the panel's click did not " + ("show" if shown else "hide"))
        self.assertEqual(self.tray_icon_windows(), [], "an XEmbed icon beside the item")

    def test_a_restarted_panel_leaves_the_hidden_card_hidden_and_a_panel_gone_brings_it_back(self):
        self.start_panel()
        proc = self.start()
        [card] = self.wait_windows()
        self.wait_item(proc)
        self.click_panel_icon()
        self.wait_for(lambda: self.windows() == [], message="the panel's click did not hide")

        # As XFCE's settings restart it: the card stays hidden while the panel
        # is away and after it has come back, longer than the card waits.
        self.panel.restart()
        deadline = time.monotonic() + 7
        while time.monotonic() < deadline:
            self.assertEqual(self.windows(), [], "the panel's restart showed the card")
            time.sleep(0.1)
        self.click_panel_icon()
        self.wait_for(lambda: self.windows() == [card],
                      message="the restarted panel's click did not show the card")
        self.click_panel_icon()
        self.wait_for(lambda: self.windows() == [], message="the panel's click did not hide")

        # Gone for good: nothing could show the card again, so it comes back.
        self.panel.quit()
        self.wait_for(lambda: self.windows() == [card], timeout=15,
                      message="the card stayed hidden without a panel")


# Where the session has a bus but no watcher, the tray icon behaves as without
# a bus: the tray tests again, each on a bus of its own.

class TrayOnABusWithoutWatcher(SessionBus, TrayCases, Session):
    pass


class TrayComesAndGoesOnABusWithoutWatcher(SessionBus, test_menus.TrayComesAndGoes):
    pass


class NoTrayOnABusWithoutWatcher(SessionBus, test_menus.MenusWithoutTray):
    pass


if __name__ == "__main__":
    unittest.main()
