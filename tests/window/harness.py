"""Window-test harness: real programs in a private X desktop, driven like a person.

Each `Desktop` is a throw-away desktop of its own: an Xvfb server on a free display
(1024x768x24), a private D-Bus session bus, the openbox window manager, the
accessibility bus, and on request the `trayer` tray host. Programs started on it
get DISPLAY, DBUS_SESSION_BUS_ADDRESS, QT_QPA_PLATFORM=xcb, Qt accessibility
switched on, LANG/LC_ALL=C.UTF-8, and a private HOME and XDG_CONFIG_HOME
(`desktop.config_home`, the same for every start on one desktop, so a restarted
program sees what the previous run saved). Leaving the `with` block ends every
process the desktop started (and their children), whatever happened.

Run tests with Debian's /usr/bin/python3 (CTest does). Accessibility reads run
in a fresh /usr/bin/python3 (it has pyatspi) each time. CTest sets
CORVANEL_BIN_DIR (built programs) and WINDOW_TEST_ARTIFACTS (screenshots, logs,
one subfolder per test file; desktop.log holds the desktop's own messages).
Nothing here sleeps for a fixed time: poll for the effect with wait_until.

API
---
Module level:
    bin_path(name) -> Path              built program in CORVANEL_BIN_DIR (must exist)
    copy_program(name, folder) -> Path  copy a built program into a program folder
    artifacts_dir(name=None) -> Path    WINDOW_TEST_ARTIFACTS/<test file stem>
    wait_until(predicate, timeout=10, message=None) -> the predicate's truthy value
                                        (polls; raises TimeoutError)

Desktop(tray=False, accessibility=True, name=None)   context manager
    .display .env .home .config_home .artifacts
    .start(program, args=(), cwd=None, env_extra=None) -> App
                       cwd defaults to the program's folder; output goes to a log
    windows(title=None, pid=None, visible=True) -> [window id]   managed windows
                       (not the tray host's); title: regex searched in the title
    wait_window(title, timeout=10, pid=None) -> window id
    popups(pid=None) -> [window id]   shown menus/popups (Qt keeps them out of the
                       accessibility tree: drive an open menu with key(None, ...))
    wait_window_gone(window, timeout=10)       until unmapped or destroyed
    window_title(w) / window_geometry(w) -> (x, y, width, height) / is_visible(w)
    key(w, *keys)           activate w, then press e.g. "ctrl+s", "Return", "alt+F4"
                            (w=None: to whatever holds the keyboard, e.g. an open menu)
    type(w, text)           activate w, then type text (Cyrillic works); returns when
                            sent, the program may still be handling it: wait for effects
    click(w, x, y, button=1)      x, y relative to the window's client area (or a
                                  tray icon's window; button=3 opens its menu)
    click_at(x, y, button=1)      screen coordinates
    click_node(node, button=1)    centre of an accessible node (check/radio box: its box)
    close_window(w)         polite close request through the window manager
    allows(w, action) -> bool   the window manager offers _NET_WM_ACTION_<action> for w
    motif_hints(w) -> (flags, functions, decorations) of _MOTIF_WM_HINTS, or None
    icon_size(w) -> (width, height) of the window's first _NET_WM_ICON image, or None
    screenshot(name, window=None) -> Path   PNG in .artifacts (whole screen by default)
    tray_owner() -> window id of the system tray selection owner (0: none)
    tray_icons() -> [window id]   icon windows docked in the tray host
    accessible_tree(app, timeout=10) -> Node   app: pid (int) or application name
    wait_node(app, timeout=10, **filters) -> Node  first node matching Node.find filters
    xdotool(*args) -> str   anything else xdotool can do, on this desktop
    processes() -> [pid]    live processes this desktop started (and their children)

App (returned by Desktop.start)
    .pid .program .log_path
    running() -> bool     wait_exit(timeout=10) -> return code     kill()
    output() -> str       what the program printed (stdout and stderr)
    wait_window(title, timeout=10) -> window id (windows of this process only)
    accessible_tree(timeout=10) -> Node

Node (one accessible object)
    .role ("frame", "push button", "check box", "text", "label", "menu item", ...)
    .name .description .text (text of a text field, else None) .value .states (set)
    .extents (x, y, width, height on screen) .children
    .checked .enabled .showing            shortcuts for the usual states
    find(role=None, name=None, text=None) -> Node or None   depth-first, self included;
            name/text: exact str, or re.Pattern searched
    find_all(...) -> [Node]     get(...) -> Node (raises LookupError with a dump)
    text_of(name) -> str        text (else value, else name) of the node so named
    dump() -> str               indented tree, for failure messages

What Qt shows on the accessibility bus: the application's children are its
top-level windows ("frame" for a main window, "alert" for a message box,
"dialog"), hidden ones too (showing is False: check that, not presence). A
label's text is its name; a field's name is its accessible name (or its buddy
label's text). Menu bar menus are there even when closed (menu item > popup menu
> menu item) but have a place on screen only while open. Popup menus opened on
their own (tray, context menus) are not on the bus: see popups().

Example
-------
    import tempfile, unittest
    from pathlib import Path
    from harness import Desktop, copy_program, wait_until

    class ExitTest(unittest.TestCase):
        def test_exit_button_ends_the_program(self):
            with tempfile.TemporaryDirectory() as folder, Desktop(tray=True) as desktop:
                Path(folder, "mode.txt").write_bytes(b"...")
                app = desktop.start(copy_program("corvanel", folder))
                window = app.wait_window("^CORVANEL")
                field = desktop.wait_node(app.pid, role="text", name="Имя хоста (сервера)")
                desktop.click_node(field)
                desktop.key(window, "ctrl+a")
                desktop.type(window, "Сервер")
                wait_until(lambda: app.accessible_tree().text_of("Имя хоста (сервера)")
                           == "Сервер")
                desktop.screenshot("typed-host-name")
                desktop.click_node(app.accessible_tree().get(role="push button", name="Выход"))
                self.assertEqual(app.wait_exit(), 0)

    if __name__ == "__main__":
        unittest.main()
"""

import ctypes
import itertools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

import reaper
import xlib

_HERE = Path(__file__).resolve().parent
_SYSTEM_PYTHON = "/usr/bin/python3"
_MARKER = "WINDOW_TEST_DESKTOP"
_SCREEN = "1024x768x24"
_START_TIMEOUT = 15


# ---------------------------------------------------------------- helpers


# _MOTIF_WM_HINTS bits: the functions and decorations a program asks the window manager for.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 8, 16, 32
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1, 32, 64


def assert_fixed_frame(test, desktop, window, minimise):
    """The frame of a fixed-size window: the program asks for no maximise function or
    button (a minimise button only where `minimise`), and the window manager offers no
    maximise action."""
    hints = desktop.motif_hints(window)
    test.assertIsNotNone(hints, "no _MOTIF_WM_HINTS")
    flags, functions, decorations = hints
    test.assertTrue(flags & MWM_HINTS_FUNCTIONS and flags & MWM_HINTS_DECORATIONS, hints)
    test.assertFalse(functions & (MWM_FUNC_ALL | MWM_FUNC_MAXIMIZE), hints)
    test.assertFalse(decorations & (MWM_DECOR_ALL | MWM_DECOR_MAXIMIZE), hints)
    test.assertTrue(functions & MWM_FUNC_CLOSE, hints)
    test.assertEqual(bool(functions & MWM_FUNC_MINIMIZE), minimise, hints)
    test.assertEqual(bool(decorations & MWM_DECOR_MINIMIZE), minimise, hints)
    test.assertFalse(desktop.allows(window, "MAXIMIZE_HORZ"))
    test.assertFalse(desktop.allows(window, "MAXIMIZE_VERT"))


def wait_until(predicate, timeout=10, message=None):
    """Polls predicate() until it returns something truthy and returns that value."""
    deadline = time.monotonic() + timeout
    interval = 0.02
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(message or f"condition not met within {timeout} s: {predicate}")
        time.sleep(interval)
        interval = min(interval * 2, 0.2)


def bin_path(name):
    """Path of a built program; fails loudly when it was not built."""
    folder = os.environ.get("CORVANEL_BIN_DIR") or str(_HERE.parent.parent / "build" / "bin")
    path = Path(folder) / name
    if not path.is_file():
        raise FileNotFoundError(f"built program not found: {path} (set CORVANEL_BIN_DIR)")
    return path


def make_demo_folder(folder):
    """Fills `folder` as a server's program folder (scripts/make-demo-folder.sh) with the built
    corvanel in it, and returns that program's path."""
    subprocess.run([str(_HERE.parent.parent / "scripts" / "make-demo-folder.sh"),
                    os.fsencode(folder), str(bin_path("corvanel").parent)], check=True)
    return Path(folder) / "corvanel"


def copy_program(name, folder):
    """Copies a built program into `folder` (its program folder) and returns the copy."""
    target = Path(folder) / name
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(bin_path(name), target)
    return target


def artifacts_dir(name=None):
    """Folder for this test's screenshots and logs, created if missing."""
    root = os.environ.get("WINDOW_TEST_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                   "window-artifacts")
    name = name or Path(sys.argv[0]).stem or "window-test"
    path = Path(root) / name
    path.mkdir(parents=True, exist_ok=True)
    return path


# Numbers the programs' logs across all desktops of one test file.
_app_numbers = itertools.count(1)
_logs_started = set()


def _open_log(path):
    """Appends within one test run, starts afresh in the next."""
    mode = "a" if path in _logs_started else "w"
    _logs_started.add(path)
    return open(path, mode, encoding="utf-8")


def _die_with_parent():
    # The desktop's processes must not outlive a test killed by CTest's timeout.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _matches(pattern, value):
    if pattern is None:
        return True
    if value is None:
        return False
    if isinstance(pattern, re.Pattern):
        return pattern.search(value) is not None
    return pattern == value


# ---------------------------------------------------------------- accessibility


class Node:
    """One object of an application's accessibility tree (a plain snapshot)."""

    def __init__(self, data):
        self.role = data["role"]
        self.name = data["name"]
        self.description = data["description"]
        self.text = data["text"]
        self.value = data["value"]
        self.states = set(data["states"])
        self.extents = tuple(data["extents"]) if data["extents"] else None
        self.children = [Node(child) for child in data["children"]]

    checked = property(lambda self: "checked" in self.states)
    enabled = property(lambda self: "enabled" in self.states)
    showing = property(lambda self: "showing" in self.states)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find_all(self, role=None, name=None, text=None):
        return [node for node in self.walk()
                if _matches(role, node.role) and _matches(name, node.name)
                and _matches(text, node.text)]

    def find(self, role=None, name=None, text=None):
        found = self.find_all(role, name, text)
        return found[0] if found else None

    def get(self, role=None, name=None, text=None):
        node = self.find(role, name, text)
        if node is None:
            raise LookupError(f"no node with role={role!r} name={name!r} text={text!r} in\n"
                              + self.dump())
        return node

    def text_of(self, name):
        node = self.get(name=name)
        if node.text is not None:
            return node.text
        if node.value is not None:
            return str(node.value)
        return node.name

    def dump(self, indent=0):
        flags = ",".join(sorted(self.states & {"checked", "enabled", "focused", "showing"}))
        line = f"{'  ' * indent}[{self.role}] {self.name!r}"
        if self.text is not None:
            line += f" text={self.text!r}"
        if self.value is not None:
            line += f" value={self.value!r}"
        lines = [line + f" ({flags})"]
        lines.extend(child.dump(indent + 1) for child in self.children)
        return "\n".join(lines)

    def __repr__(self):
        return f"Node({self.role!r}, {self.name!r})"


# ---------------------------------------------------------------- programs


class App:
    """One program started on a Desktop."""

    def __init__(self, desktop, process, program, log_path):
        self.desktop = desktop
        self.process = process
        self.pid = process.pid
        self.program = Path(program)
        self.log_path = log_path

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10):
        """Return code once the program has exited; TimeoutError if it does not."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.program.name} still running after {timeout} s") from None

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()

    def output(self):
        return self.log_path.read_text(encoding="utf-8", errors="replace")

    def wait_window(self, title, timeout=10):
        return self.desktop.wait_window(title, timeout, pid=self.pid)

    def accessible_tree(self, timeout=10):
        return self.desktop.accessible_tree(self.pid, timeout)


# ---------------------------------------------------------------- the desktop


class Desktop:
    """A private X desktop; use as a context manager."""

    def __init__(self, tray=False, accessibility=True, name=None, window_manager=True):
        self.tray = tray
        self.window_manager = window_manager  # False: a bare X server (start-up benchmark)
        self.accessibility = accessibility
        self.artifacts = artifacts_dir(name)
        self.display = None
        self.env = None
        self._marker = uuid.uuid4().hex
        self._processes = []
        self._tmp = None
        self._log = None
        self._previous_sigterm = None
        self._watchdog_pipe = None

    # ------------------------------------------------------------ lifetime

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    def _start(self):
        if _is_main_thread():
            # CTest ends a test with SIGTERM first: unwind so that __exit__ cleans up.
            self._previous_sigterm = signal.signal(signal.SIGTERM, _exit_on_sigterm)
        self._tmp = Path(tempfile.mkdtemp(prefix="window-desktop-"))
        self.home = self._tmp / "home"
        self.config_home = self.home / ".config"
        self.config_home.mkdir(parents=True)
        runtime = self._tmp / "runtime"
        runtime.mkdir(mode=0o700)
        self._log = _open_log(self.artifacts / "desktop.log")

        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "XDG_", "WAYLAND", "QT_", "AT_SPI"))
               and k not in ("SESSION_MANAGER", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "DESKTOP_STARTUP_ID", "LANGUAGE")}
        env.update({
            _MARKER: self._marker,
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        self.env = env
        self._start_watchdog()

        self.display = self._start_xvfb()
        env["DISPLAY"] = self.display
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_session_bus()

        # A second (Russian) layout gives xdotool a key for every Cyrillic letter.
        # Without it xdotool remaps a spare key for each character, and Qt, busy
        # reloading the keymap each time, loses characters and lags behind clicks.
        subprocess.run(["setxkbmap", "-layout", "us,ru"], env=env, check=True,
                       timeout=_START_TIMEOUT, stdout=self._log, stderr=self._log)
        if self.window_manager:
            self._spawn(["openbox", "--sm-disable"])
            wait_until(lambda: self._x(lambda x: x.selection_owner("WM_S0")
                                       and x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK")),
                       _START_TIMEOUT, "openbox did not take over the screen")

        if self.accessibility:
            # The first call to org.a11y.Bus starts at-spi-bus-launcher through D-Bus
            # activation, as on a real desktop, before any program asks for it.
            wait_until(self._a11y_bus_ready, _START_TIMEOUT, "accessibility bus did not start")

        if self.tray:
            self._spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                         "--height", "32", "--transparent", "false", "--SetDockType", "true"])
            wait_until(self.tray_owner, _START_TIMEOUT, "trayer did not take the system tray")

    def _start_watchdog(self):
        # Cleans up if this test process dies without reaching __exit__.
        watchdog = subprocess.Popen(
            [sys.executable, str(_HERE / "reaper.py"), self._assignment(), str(self._tmp)],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=self._log,
            start_new_session=True)
        watchdog.wait()  # its detached child does the watching
        self._watchdog_pipe = watchdog.stdin

    def _assignment(self):
        return f"{_MARKER}={self._marker}"

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", _SCREEN,
                         "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            return ":" + self._read_line(read_end, "Xvfb did not report its display")
        finally:
            os.close(read_end)

    def _start_session_bus(self):
        process = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE)
        try:
            return self._read_line(process.stdout.fileno(), "dbus-daemon did not start")
        finally:
            process.stdout.close()

    def _read_line(self, fd, message):
        data = b""
        deadline = time.monotonic() + _START_TIMEOUT
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise TimeoutError(message)
            chunk = os.read(fd, 256)
            if not chunk:
                raise RuntimeError(message + " (it exited; see desktop.log)")
            data += chunk
        return data.decode().strip()

    def _a11y_bus_ready(self):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=1000",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return result.returncode == 0

    def _spawn(self, command, **kwargs):
        kwargs.setdefault("stdout", self._log)
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stderr=self._log, start_new_session=True,
                                   preexec_fn=_die_with_parent, **kwargs)
        self._processes.append(process)
        return process

    def _stop(self):
        # Everything this desktop started carries the marker in its environment,
        # including processes that D-Bus activated and the programs' own children.
        reaper.sweep(self._assignment(), on_wait=self._reap)
        for process in self._processes:
            if process.poll() is None:
                process.kill()
            process.wait()
        self._processes.clear()
        if self._watchdog_pipe is not None:
            self._watchdog_pipe.close()  # the watchdog finds nothing left and exits
            self._watchdog_pipe = None
        if self._log is not None:
            self._log.close()
            self._log = None
        if self._tmp is not None:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None
        if self._previous_sigterm is not None:
            signal.signal(signal.SIGTERM, self._previous_sigterm)
            self._previous_sigterm = None

    def processes(self):
        """Ids of the live processes this desktop started, and of their children."""
        return reaper.marked(self._assignment())

    def _reap(self):
        for process in self._processes:
            process.poll()

    # ------------------------------------------------------------ programs

    def start(self, program, args=(), cwd=None, env_extra=None):
        """Starts a program on this desktop; cwd defaults to the program's folder."""
        program = Path(program)
        env = dict(self.env)
        env.update(env_extra or {})
        log_path = self.artifacts / f"{program.name}-{next(_app_numbers)}.log"
        with open(log_path, "w", encoding="utf-8") as log:
            process = subprocess.Popen([str(program), *map(str, args)], env=env,
                                       cwd=str(cwd or program.parent), stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True, preexec_fn=_die_with_parent)
        self._processes.append(process)
        return App(self, process, program, log_path)

    # ------------------------------------------------------------ windows

    def _x(self, query):
        with xlib.connect(self.display) as connection:
            return query(connection)

    def windows(self, title=None, pid=None, visible=True):
        if isinstance(title, str):
            title = re.compile(title)

        def query(x):
            return [w for w in x.client_list()
                    if "trayer" not in x.window_class(w)  # the tray host's own panel
                    and (pid is None or x.window_pid(w) == pid)
                    and (not visible or x.is_viewable(w))
                    and _matches(title, x.window_name(w))]

        return self._x(query)

    def popups(self, pid=None):
        """Shown menus and other popups (override-redirect windows), newest last.
        Qt leaves popups out of the accessibility tree, so a tray or context menu
        is found here and driven with keys (it holds the keyboard) or clicks."""

        def query(x):
            found = []
            for w in x.children(x.root):
                attrs = x.attributes(w)
                if (attrs is not None and attrs.override_redirect and attrs.map_state == xlib.IS_VIEWABLE
                        and attrs.width > 1 and attrs.height > 1
                        and (pid is None or x.window_pid(w) == pid)):
                    found.append(w)
            return found

        return self._x(query)

    def wait_window(self, title, timeout=10, pid=None):
        found = wait_until(lambda: self.windows(title, pid), timeout,
                           f"no visible window titled {title!r} within {timeout} s; "
                           f"windows: {self._describe_windows()}")
        return found[0]

    def wait_window_gone(self, window, timeout=10):
        wait_until(lambda: not self.is_visible(window), timeout,
                   f"window {window:#x} still visible after {timeout} s")

    def _describe_windows(self):
        return self._x(lambda x: [(hex(w), x.window_name(w), x.window_pid(w),
                                   "shown" if x.is_viewable(w) else "hidden")
                                  for w in x.client_list()])

    def allows(self, window, action):
        """True when the window manager offers `action` ("MAXIMIZE_HORZ", "MINIMIZE",
        ...) for the window: the frame shows a button for it."""
        def query(x):
            return x.atom(f"_NET_WM_ACTION_{action}") in x.cardinals(window,
                                                                     "_NET_WM_ALLOWED_ACTIONS")
        return self._x(query)

    def motif_hints(self, window):
        """The window's _MOTIF_WM_HINTS as (flags, functions, decorations), or None."""
        values = self._x(lambda x: x.cardinals(window, "_MOTIF_WM_HINTS"))
        return tuple(values[:3]) if len(values) >= 3 else None

    def icon_size(self, window):
        """(width, height) of the first image in the window's _NET_WM_ICON, or None."""
        values = self._x(lambda x: x.cardinals(window, "_NET_WM_ICON"))
        return (values[0], values[1]) if len(values) >= 2 else None

    def window_title(self, window):
        return self._x(lambda x: x.window_name(window))

    def window_geometry(self, window):
        return self._x(lambda x: x.geometry(window))

    def is_visible(self, window):
        return self._x(lambda x: x.is_viewable(window))

    def close_window(self, window):
        self._x(lambda x: x.request_close(window))

    # ------------------------------------------------------------ input

    def xdotool(self, *args, timeout=10):
        try:
            result = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                                    capture_output=True, timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"xdotool {' '.join(map(str, args))} hung") from None
        if result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))} failed: "
                               + result.stderr.decode(errors="replace"))
        return result.stdout.decode(errors="replace")

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def key(self, window, *keys):
        """Presses keys in `window` after activating it; window=None sends them to
        whatever has the keyboard now (an open menu, say)."""
        if window is not None:
            self.activate(window)
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, window, text):
        """Types text (any letters, Cyrillic included) into `window` (None: the
        focused one). Returns once the keys are sent, which may be before the
        program has handled them all: wait for the effect you check."""
        if window is not None:
            self.activate(window)
        self.xdotool("type", "--clearmodifiers", "--delay", "30", "--", text, timeout=30)

    def click(self, window, x, y, button=1):
        # Managed windows are raised first so that nothing covers the point;
        # docked windows such as tray icons cannot be activated and need not be.
        if window in self._x(lambda c: c.client_list()):
            self.activate(window)
        self.xdotool("mousemove", "--window", window, "--sync", x, y, "click", button)

    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y, "click", button)

    def click_node(self, node, button=1):
        """Clicks a node's centre; a check or radio box on its indicator, since Qt
        toggles those only on the indicator or the label, not the empty rest."""
        if not node.extents or node.extents[2] <= 0 or node.extents[3] <= 0:
            raise ValueError(f"{node!r} has no area on screen")
        x, y, width, height = node.extents
        if node.role in ("check box", "radio button"):
            self.click_at(x + min(8, width // 2), y + height // 2, button)
        else:
            self.click_at(x + width // 2, y + height // 2, button)

    # ------------------------------------------------------------ screen and tray

    def screenshot(self, name, window=None):
        """Saves a PNG of the screen (or one window) into the artifacts folder."""
        path = Path(name)
        if not path.is_absolute():
            path = self.artifacts / path
        if path.suffix != ".png":
            path = path.with_name(path.name + ".png")
        subprocess.run(["import", "-window", str(window) if window else "root", str(path)],
                       env=self.env, check=True, capture_output=True, timeout=30)
        return path

    def tray_owner(self):
        return self._x(lambda x: x.selection_owner("_NET_SYSTEM_TRAY_S0"))

    def tray_icons(self):
        def query(x):
            # trayer's panel is a managed window, so it sits inside an openbox frame.
            hosts = [w for w in x.client_list() if "trayer" in x.window_class(w)]
            return [w for host in hosts for w in x.descendants(host)
                    if x.window_class(w) and "trayer" not in x.window_class(w)
                    and x.is_viewable(w)]

        return self._x(query)

    # ------------------------------------------------------------ accessibility

    def _read_tree(self, app):
        selector = ["--pid", str(app)] if isinstance(app, int) else ["--name", str(app)]
        try:
            result = subprocess.run([_SYSTEM_PYTHON, str(_HERE / "a11y_dump.py"), *selector],
                                    env=self.env, capture_output=True, timeout=20, check=False)
        except subprocess.TimeoutExpired:
            return None, "reading the accessibility tree hung"
        if result.returncode != 0:
            return None, result.stderr.decode(errors="replace")
        data = json.loads(result.stdout)
        if not data["found"] or not data["tree"]["children"]:
            return None, f"application {app!r} not on the bus; seen: {data['apps']}"
        return Node(data["tree"]), None

    def accessible_tree(self, app, timeout=10):
        """Accessibility tree of an application (pid or name), once it has windows."""
        if not self.accessibility:
            raise RuntimeError("this Desktop was started with accessibility=False")
        problem = [None]

        def attempt():
            tree, problem[0] = self._read_tree(app)
            return tree

        try:
            return wait_until(attempt, timeout)
        except TimeoutError:
            raise TimeoutError(f"no accessibility tree within {timeout} s: {problem[0]}") from None

    def wait_node(self, app, timeout=10, **filters):
        """First node matching `filters` (see Node.find), waiting for it to appear."""
        last = [None]

        def attempt():
            tree, _ = self._read_tree(app)
            last[0] = tree
            return tree.find(**filters) if tree else None

        try:
            return wait_until(attempt, timeout)
        except TimeoutError:
            seen = last[0].dump() if last[0] else "(no tree)"
            raise TimeoutError(f"no node {filters} within {timeout} s in\n{seen}") from None


# ---------------------------------------------------------------- process helpers


def _is_main_thread():
    return threading.current_thread() is threading.main_thread()


def _exit_on_sigterm(_signum, _frame):
    sys.exit(128 + signal.SIGTERM)
