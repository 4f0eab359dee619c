"""corvanel works in the folder it was started from, whatever the current folder: a folder
whose name is windows-1251 bytes (not UTF-8), and a symbolic link's own folder rather than
its target's."""

import os
import re
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, make_demo_folder, wait_until

TITLE = re.compile(r"^CORVANEL v4\.3a$")
ANSI_NAME = "Сервер".encode("cp1251")  # b"\xd1\xe5\xf0\xe2\xe5\xf0": not UTF-8


class ProgramFolderWindowTest(unittest.TestCase):
    def select_and_ok(self, desktop, app, main, mode):
        desktop.click_node(app.accessible_tree().get(role="list item", name=mode))
        wait_until(lambda: mode in desktop.window_title(main), message=f"{mode} not selected")
        desktop.click_node(app.accessible_tree().get(role="push button", name="OK"))
        desktop.wait_node(app.pid, name=f"Мод ''{mode}'' успешно установлен!")
        box = wait_until(lambda: [w for w in desktop.windows(re.compile(r"^CORVANEL$"),
                                                             pid=app.pid) if w != main])[0]
        desktop.key(box, "Return")
        desktop.wait_window_gone(box)

    def test_windows_1251_folder_name_and_another_current_folder(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            folder = Path(os.fsdecode(os.fsencode(tmp) + b"/" + ANSI_NAME))
            program = make_demo_folder(folder)
            elsewhere = Path(tmp) / "elsewhere"
            elsewhere.mkdir()
            (elsewhere / "mode.txt").write_bytes(b"List\r\nforeign_mode\r\n")
            (elsewhere / "description.ini").write_bytes(b"")

            app = desktop.start(program, cwd=elsewhere)
            main = app.wait_window(TITLE)
            tree = app.accessible_tree()
            self.assertIn("Количество модов: 4", tree.dump())
            self.assertIsNone(tree.find(role="list item", name="foreign_mode"))
            desktop.screenshot("windows-1251-folder", main)

            # OK, without the restart, writes server.cfg in its own folder.
            desktop.click_node(tree.get(role="check box"))
            wait_until(lambda: not app.accessible_tree().get(role="check box").checked)
            self.select_and_ok(desktop, app, main, "city_race")
            self.assertIn(b"gamemode0 city_race 1\r\n", (folder / "server.cfg").read_bytes())
            self.assertFalse((elsewhere / "server.cfg").exists())

            # The folder's own bytes are stored, as windows-1251 text would be.
            registry = desktop.config_home / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"
            self.assertIn(b'"InstallPath"="' + os.fsencode(folder) + b'"\r\n',
                          registry.read_bytes())

    def test_started_through_a_link_uses_the_links_folder(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            installed = make_demo_folder(Path(tmp) / "installed")
            linked = Path(tmp) / "linked"
            linked.mkdir()
            (linked / "mode.txt").write_bytes(b"List\r\nlinked_mode\r\n")
            (linked / "description.ini").write_bytes(b"[linked_mode]\r\ndesc=linked\r\n")
            (linked / "corvanel").symlink_to(installed)

            app = desktop.start(linked / "corvanel", cwd=tmp)
            app.wait_window(TITLE)
            tree = app.accessible_tree()
            self.assertIn("Количество модов: 1", tree.dump())
            tree.get(role="list item", name="linked_mode")

            # Found through PATH, by its bare name, it is the PATH entry's folder.
            desktop.close_window(app.wait_window(TITLE))
            app.wait_exit()
            by_name = desktop.start("corvanel", cwd=tmp,
                                    env_extra={"PATH": f"{linked}:/usr/bin:/bin"})
            by_name.wait_window(TITLE)
            by_name.accessible_tree().get(role="list item", name="linked_mode")


if __name__ == "__main__":
    unittest.main()
