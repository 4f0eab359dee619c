"""The server state window of corvanel on a real desktop, with the stand-in game server as
samp-server.exe: opened from the "Окно" menu, it shows the stand-in's log line appear after
OK and the server running; its buttons stop the server (after asking) and start it again;
while the server runs it shows the players the stand-in reports over the query protocol."""

import re
import tempfile
import unittest

from harness import Desktop, copy_program, wait_until
from standin import running_servers, server_folder, server_log, stop_servers

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
STATE_TITLE = re.compile(r"^Состояние сервера$")
MODE = "Deathmatch"


def program_folder(folder):
    root = server_folder(folder, f"Список модов\r\n{MODE}\r\nLos Santos RP\r\n",
                         f"[{MODE}]\r\ndesc=Бой\r\n")
    (root / "players.txt").write_bytes("4 Вася 12 40\n".encode("cp1251"))
    return root


class StateWindowTest(unittest.TestCase):
    def test_state_window_follows_the_server_and_drives_it(self):
        with tempfile.TemporaryDirectory() as folder:
            root = program_folder(folder)
            try:
                with Desktop() as desktop:
                    self.run_state_window(desktop, root)
            finally:
                stop_servers(root)

    def run_state_window(self, desktop, root):
        app = desktop.start(copy_program("corvanel", root))
        main = app.wait_window(MAIN_TITLE)

        # The first item of the "Окно" menu.
        desktop.click_node(app.accessible_tree().get(role="menu item", name="Окно"))
        item = wait_until(lambda: (lambda node: node if node and node.extents and node.showing
                                   else None)(app.accessible_tree().find(
                                       role="menu item", name="Состояние сервера")),
                          message="the menu did not open")
        desktop.click_node(item)
        state_window = app.wait_window(STATE_TITLE)
        # The screen is too narrow for both side by side: the state window goes to the right,
        # clear of the main window's list and OK button.
        desktop.xdotool("windowmove", main, 0, 0)
        desktop.xdotool("windowmove", state_window, 680, 0)
        wait_until(lambda: desktop.window_geometry(state_window)[0] >= 680,
                   message="the state window did not move")

        def state():
            return app.accessible_tree().get(name="Состояние сервера", role="dialog").find(
                role="label", name=re.compile(r"^(работает|остановлен)"))

        def state_is(pattern):
            return wait_until(lambda: (lambda node: node and re.search(pattern, node.name))(state()),
                              message=f"the state did not become {pattern}")

        def log_text():
            return app.accessible_tree().text_of("Журнал сервера")

        state_is(r"^остановлен$")

        # OK in the main window starts the server: its log line appears in the state window.
        desktop.click_node(app.accessible_tree().get(role="list item", name=MODE))
        wait_until(lambda: MODE in desktop.window_title(main), message="mode not selected")
        desktop.click_node(app.accessible_tree().get(role="push button", name="OK"))
        box = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                             pid=app.pid) if w != main],
                         message="no message box")[0]
        desktop.key(box, "Return")
        desktop.wait_window_gone(box)
        wait_until(lambda: running_servers(root), message="the server was not started")
        first = running_servers(root)[0]
        wait_until(lambda: f"start pid={first} gamemode0={MODE} 1" in log_text(),
                   message="the log line did not appear")
        state_is(r"^работает$")
        wait_until(lambda: app.accessible_tree().find(role="table cell", name="Вася")
                   or app.accessible_tree().find(name="Вася"),
                   message="the players of the server are not shown")
        desktop.screenshot("state-window-running", state_window)

        # Stop asks first; "Да" stops the server.
        desktop.click_node(app.accessible_tree().get(role="push button", name="Остановить"))
        question = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                                  pid=app.pid) if w != main],
                              message="no question")[0]
        desktop.screenshot("state-window-question", question)
        desktop.click_node(app.accessible_tree().get(role="push button", name="Да"))
        desktop.wait_window_gone(question)
        wait_until(lambda: not running_servers(root), message="the server did not stop")
        wait_until(lambda: f"stop pid={first}" in log_text(), message="no stop line")
        state_is(r"^остановлен$")

        # Start brings it back.
        desktop.click_node(app.accessible_tree().get(role="push button", name="Запустить"))
        wait_until(lambda: running_servers(root), message="the server was not started again")
        second = running_servers(root)[0]
        self.assertNotEqual(second, first)
        wait_until(lambda: f"start pid={second}" in log_text(), message="no new start line")
        state_is(r"^работает$")
        self.assertEqual([event for event, _, _ in server_log(root)], ["start", "stop", "start"])
        self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
