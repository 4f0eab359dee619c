"""corvanel at rest uses no processor time: with its window open and nothing happening, no
timer ticks and nothing is redrawn, both right after start and once a server restart has
run its course (the restart timer runs only while a restart is pending); likewise with the
server state window open (it follows the log by file-change events, and asks the running
server who is online only every few seconds) and after it is closed again."""

import os
import re
import tempfile
import time
import unittest

from harness import Desktop, copy_program, wait_until
from standin import server_folder, started_servers, stop_servers

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
STATE_TITLE = re.compile(r"^Состояние сервера$")
MODE = "Deathmatch"

QUIET_SECONDS = 3.0
SETTLE_SECONDS = 1.0
# The state window asks a server that has not answered yet once a second, a few times.
STATE_SETTLE = 6.0
# Over the quiet span: processor time in clock ticks (1/100 s) of the whole process, and
# the times its main thread woke up. A timer of the window's 100 ms period alone would wake
# it 30 times; a program at rest is woken by nothing.
MAX_TICKS = 2
MAX_WAKEUPS = 6

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def program_folder(folder):
    return server_folder(folder, f"Список модов\r\n{MODE}\r\n", f"[{MODE}]\r\ndesc=Бой\r\n")


def cpu_ticks(pid):
    """User and system time of the process (all its threads), in clock ticks."""
    with open(f"/proc/{pid}/stat", "rb") as stat:
        fields = stat.read().rsplit(b") ", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def main_thread_wakeups(pid):
    """Times the main thread gave up the processor to wait (it woke up as often)."""
    with open(f"/proc/{pid}/task/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no context switch count")


class IdleTest(unittest.TestCase):
    def assert_at_rest(self, app, when, settle=SETTLE_SECONDS):
        time.sleep(settle)
        ticks, wakeups = cpu_ticks(app.pid), main_thread_wakeups(app.pid)
        time.sleep(QUIET_SECONDS)
        ticks = cpu_ticks(app.pid) - ticks
        wakeups = main_thread_wakeups(app.pid) - wakeups
        self.assertTrue(app.running())
        self.assertLessEqual(ticks, MAX_TICKS,
                             f"{when}: {ticks / CLOCK_TICKS:.2f} s of processor time in "
                             f"{QUIET_SECONDS} s at rest")
        self.assertLessEqual(wakeups, MAX_WAKEUPS,
                             f"{when}: the main thread woke {wakeups} times in "
                             f"{QUIET_SECONDS} s at rest")

    def test_window_at_rest_uses_no_processor_time(self):
        with tempfile.TemporaryDirectory() as folder:
            root = program_folder(folder)
            try:
                with Desktop(tray=True) as desktop:
                    app = desktop.start(copy_program("corvanel", root))
                    main = app.wait_window(MAIN_TITLE)
                    self.assert_at_rest(app, "after start")

                    # A restart: OK for a mode starts the server after the timer's pause.
                    tree = app.accessible_tree()
                    desktop.click_node(tree.get(role="list item", name=MODE))
                    wait_until(lambda: MODE in desktop.window_title(main),
                               message="the mode was not selected")
                    desktop.click_node(app.accessible_tree().get(role="push button", name="OK"))
                    box = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                                         pid=app.pid)
                                              if w != main], message="no message box")[0]
                    desktop.key(box, "Return")
                    desktop.wait_window_gone(box)
                    wait_until(lambda: started_servers(root), message="the server was not started")
                    self.assert_at_rest(app, "after a restart")

                    # The state window open: the server runs and is asked now and then.
                    desktop.key(main, "ctrl+r")
                    state = app.wait_window(STATE_TITLE)
                    wait_until(lambda: app.accessible_tree().find(role="label", name="работает"),
                               message="the state window does not show the server running")
                    # The first answers of a server just started are asked for sooner.
                    self.assert_at_rest(app, "with the state window open", settle=STATE_SETTLE)
                    desktop.screenshot("state-window-at-rest", state)

                    desktop.close_window(state)
                    desktop.wait_window_gone(state)
                    self.assert_at_rest(app, "after the state window was closed")
            finally:
                stop_servers(root)


if __name__ == "__main__":
    unittest.main()
