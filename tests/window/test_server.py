"""The OK command of corvanel on a real desktop with the stand-in game server as
samp-server.exe: pick a mode, press OK, dismiss the success message, and find server.cfg,
the server's log (a new start with the chosen mode) and the stored settings as they should
be; then the menu's Ctrl+S for another mode closes that server and starts the next. A player
count of letters and a write-protected server.cfg are refused with their messages and change
nothing."""

import re
import subprocess
import tempfile
import unittest

from harness import Desktop, copy_program, wait_until
from standin import server_folder, server_log, stop_servers

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
MODE_LIST = "Список модов\r\nDeathmatch\r\nLos Santos RP\r\n"

FULL_CONFIG = (
    "echo Executing Server Config...\r\n"
    "lanmode 1\r\n"
    "maxplayers 32\r\n"
    "port 7777\r\n"
    "hostname Main\r\n"
    "gamemode0 Los Santos RP 1\r\n"
    "filterscripts adminspec base gl_actions \r\n"
    "announce 1\r\n"
    "query 1\r\n"
    "weburl http://corvanel.example.org\r\n"
    "rcon_password xslbfx ucxzs ruvhskau\r\n"
    "maxnpc 10\r\n"
    "onfoot_rate 40\r\n"
    "incar_rate 40\r\n"
    "weapon_rate 40\r\n"
    "stream_distance 300\r\n"
    "stream_rate 500\r\n"
).encode("cp1251")

# The menu variant leaves out the weburl line.
MENU_CONFIG = FULL_CONFIG.replace(b"gamemode0 Los Santos RP 1", b"gamemode0 Deathmatch 1") \
    .replace(b"weburl http://corvanel.example.org\r\n", b"")

STORED = {
    "hostname": "Main", "players": "32", "site": "http://corvanel.example.org",
    "rcon": "xslbfx ucxzs ruvhskau", "scripts": "", "npc": "10", "or": "40", "ir": "40",
    "wr": "40", "sd": "300", "sr": "500",
}


def program_folder(folder):
    return server_folder(folder, MODE_LIST,
                         "[Deathmatch]\r\ndesc=Бой\r\n[Los Santos RP]\r\ndesc=Ролевая игра\r\n")


class ServerWindowTest(unittest.TestCase):
    def test_ok_writes_config_restarts_server_and_stores_settings(self):
        with tempfile.TemporaryDirectory() as folder:
            root = program_folder(folder)
            try:
                with Desktop() as desktop:
                    self.run_ok_then_menu(desktop, root)
            finally:
                stop_servers(root)

    def run_ok_then_menu(self, desktop, root):
        app = desktop.start(copy_program("corvanel", root))
        main = app.wait_window(MAIN_TITLE)
        registry = desktop.config_home / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"

        def dismiss_success(mode):
            desktop.wait_node(app.pid, name=f"Мод ''{mode}'' успешно установлен!")
            box = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                                 pid=app.pid) if w != main],
                             message="no message box")[0]
            desktop.screenshot(f"success-{mode}", box)
            desktop.key(box, "Return")
            desktop.wait_window_gone(box)

        def select(mode):
            desktop.click_node(app.accessible_tree().get(role="list item", name=mode))
            wait_until(lambda: desktop.window_title(main) == f"CORVANEL v4.3 - мод: ''{mode}''",
                       message=f"{mode} not selected")

        # The full variant: the OK button.
        select("Los Santos RP")
        desktop.click_node(app.accessible_tree().get(role="push button", name="OK"))
        dismiss_success("Los Santos RP")

        self.assertEqual((root / "server.cfg").read_bytes(), FULL_CONFIG)
        wait_until(lambda: len(server_log(root)) == 1, message="the server was not started")
        (event, first_pid, gamemode), = server_log(root)
        self.assertEqual((event, gamemode), ("start", "Los Santos RP 1"))
        stored = wait_until(lambda: registry.exists() and b'"sr"=' in registry.read_bytes()
                            and registry.read_bytes(), message="settings not stored")
        for name, value in STORED.items():
            self.assertIn(f'"{name}"="{value}"\r\n'.encode("cp1251"), stored, name)

        # The menu variant: Ctrl+S closes the running server and starts the next mode.
        select("Deathmatch")
        desktop.key(main, "ctrl+s")
        dismiss_success("Deathmatch")

        self.assertEqual((root / "server.cfg").read_bytes(), MENU_CONFIG)
        wait_until(lambda: len(server_log(root)) == 3, message="no close and new start")
        log = server_log(root)
        self.assertEqual(log[1], ("stop", first_pid, None))
        self.assertEqual((log[2][0], log[2][2]), ("start", "Deathmatch 1"))
        self.assertNotEqual(log[2][1], first_pid)
        desktop.screenshot("after-menu-ok", main)
        self.assertTrue(app.running())

    def test_refusals_are_said_and_change_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            root = program_folder(folder)
            old_config = b"old config\r\n"
            (root / "server.cfg").write_bytes(old_config)
            try:
                with Desktop() as desktop:
                    self.run_refusals(desktop, root, old_config)
            finally:
                subprocess.run(["chattr", "-i", str(root / "server.cfg")], check=False)
                stop_servers(root)

    def run_refusals(self, desktop, root, old_config):
        app = desktop.start(copy_program("corvanel", root))
        main = app.wait_window(MAIN_TITLE)
        registry = desktop.config_home / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"

        def press_ok_and_dismiss(text, shot):
            desktop.click_node(app.accessible_tree().get(role="push button", name="OK"))
            desktop.wait_node(app.pid, name=text)
            box = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                                 pid=app.pid) if w != main],
                             message="no message box")[0]
            desktop.screenshot(shot, box)
            desktop.key(box, "Return")
            desktop.wait_window_gone(box)

        desktop.click_node(app.accessible_tree().get(role="list item", name="Deathmatch"))
        wait_until(lambda: desktop.window_title(main) == "CORVANEL v4.3 - мод: ''Deathmatch''",
                   message="Deathmatch not selected")

        players = app.accessible_tree().get(role="text", name="Максимальное количество игроков")
        desktop.click_node(players)
        desktop.key(main, "End", "shift+Home", "BackSpace")
        desktop.type(main, "abc")
        wait_until(lambda: app.accessible_tree().text_of("Максимальное количество игроков")
                   == "abc", message="abc not typed")
        press_ok_and_dismiss("Число игроков должно быть числом от 32 до 100!", "players-abc")
        self.assertEqual((root / "server.cfg").read_bytes(), old_config)

        desktop.click_node(app.accessible_tree().get(role="text",
                                                     name="Максимальное количество игроков"))
        desktop.key(main, "End", "shift+Home", "BackSpace")
        desktop.type(main, "40")
        wait_until(lambda: app.accessible_tree().text_of("Максимальное количество игроков")
                   == "40", message="40 not typed")
        subprocess.run(["chattr", "+i", str(root / "server.cfg")], check=True)
        press_ok_and_dismiss("Не удалось записать файл ''server.cfg'': нет доступа: "
                             "не хватает прав или файл защищён от записи!", "config-read-only")
        self.assertEqual((root / "server.cfg").read_bytes(), old_config)

        # Neither refusal started a server or stored the form's values.
        self.assertEqual(server_log(root), [])
        self.assertFalse(registry.exists() and b'"players"=' in registry.read_bytes())
        self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
