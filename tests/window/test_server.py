"""The OK command of corvanel on a real desktop with the stand-in game server as
samp-server.exe: pick a mode, press OK, dismiss the success message, and find server.cfg,
the server's log (a new start with the chosen mode) and the stored settings as they should
be; then the menu's Ctrl+S for another mode closes that server and starts the next."""

import re
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, copy_program, wait_until
from standin import server_log, stop_servers

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
MODE_LIST = "Список модов\r\nDeathmatch\r\nLos Santos RP\r\n".encode("cp1251")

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
    root = Path(folder)
    (root / "gamemodes").mkdir()
    (root / "mode.txt").write_bytes(MODE_LIST)
    (root / "description.ini").write_bytes(
        "[Deathmatch]\r\ndesc=Бой\r\n[Los Santos RP]\r\ndesc=Ролевая игра\r\n".encode("cp1251"))
    copy_program("samp-server.exe", root)
    return root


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


if __name__ == "__main__":
    unittest.main()
