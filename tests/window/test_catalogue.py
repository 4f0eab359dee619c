"""The mode catalogue of corvanel on a real desktop: install a mode through the real file
dialog (the path typed into it), refresh the list with F5 and find the new mode and its
count, then write a description for it in the editor window and see it on a click."""

import re
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, copy_program, wait_until

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
DIALOG_TITLE = re.compile(r"^Открыть AMX-файл\.\.\.$")
EDITOR_TITLE = re.compile(r"^Ваше описание к моду")
MODE_LIST = "Список модов\r\nrace\r\n".encode("cp1251")
AMX_BYTES = b"AMX\x00\x01 compiled dm"


def program_folder(folder):
    """A server folder with one listed mode, its description file and gamemodes/."""
    root = Path(folder)
    (root / "gamemodes").mkdir()
    (root / "mode.txt").write_bytes(MODE_LIST)
    (root / "description.ini").write_bytes("[race]\r\ndesc=Гонки\r\n".encode("cp1251"))
    return root


def mode_items(tree):
    """Item texts of the mode list: the list that holds the first listed mode (the combo box's
    drop-down list is a list too)."""
    lists = [node for node in tree.find_all(role="list")
             if node.find(role="list item", name="race") is not None]
    assert len(lists) == 1, tree.dump()
    return [item.name for item in lists[0].find_all(role="list item")]


class CatalogueWindowTest(unittest.TestCase):
    def test_install_refresh_and_describe(self):
        with tempfile.TemporaryDirectory() as folder, \
                tempfile.TemporaryDirectory() as mods, Desktop() as desktop:
            root = program_folder(folder)
            source = Path(mods) / "dm.amx"
            source.write_bytes(AMX_BYTES)
            app = desktop.start(copy_program("corvanel", root))
            main = app.wait_window(MAIN_TITLE)

            tree = app.accessible_tree()
            tree.get(role="label", name="Количество модов: 1")
            install = tree.get(role="push button", name="Установить мод")
            self.assertFalse(install.enabled)

            def other_window(title):
                return wait_until(lambda: [w for w in desktop.windows(title, pid=app.pid)
                                           if w != main],
                                  message=f"no window {title.pattern}")[0]

            def dismiss_message(text):
                desktop.wait_node(app.pid, name=text)
                box = other_window(re.compile(r"^CORVANEL$"))
                desktop.key(box, "Return")
                desktop.wait_window_gone(box)

            # Open AMX file: the real dialog, with the path typed into its file name field.
            desktop.click_node(tree.get(role="push button", name="Открыть AMX-файл"))
            dialog = other_window(DIALOG_TITLE)
            desktop.screenshot("file-dialog", dialog)
            desktop.type(dialog, str(source))
            desktop.key(dialog, "Return")
            desktop.wait_window_gone(dialog)
            install = desktop.wait_node(app.pid, role="push button", name="Установить мод")
            wait_until(lambda: app.accessible_tree().get(role="push button",
                                                         name="Установить мод").enabled,
                       message="install commands not enabled after the choice")

            desktop.click_node(install)
            dismiss_message("Мод ''dm'' успешно добавлен в список!")
            self.assertEqual((root / "gamemodes" / "dm.amx").read_bytes(), AMX_BYTES)
            # The list ended with a line end: the record follows it without an empty line.
            self.assertEqual((root / "mode.txt").read_bytes(), MODE_LIST + b"dm\r\n")
            self.assertIn("[dm]\r\ndesc=нет описания\r\n".encode("cp1251"),
                          (root / "description.ini").read_bytes())
            # Not reloaded until asked.
            tree = app.accessible_tree()
            tree.get(role="label", name="Количество модов: 1")
            self.assertIsNone(tree.find(role="list item", name="dm"))

            # F5 is the menu's refresh, with its own spelling of the count.
            desktop.key(main, "F5")
            desktop.wait_node(app.pid, role="label", name="Колличество модов: 2")
            items = mode_items(app.accessible_tree())
            self.assertEqual(items, ["race", "dm"])
            self.assertTrue(app.accessible_tree().get(role="push button",
                                                      name="Установить мод").enabled)

            # The description editor: empty, its title following the typed name.
            desktop.click_node(app.accessible_tree().get(role="push button",
                                                         name="<<< Своё описание"))
            editor = other_window(EDITOR_TITLE)
            self.assertEqual(desktop.window_title(editor), "Ваше описание к моду")
            _, _, width, height = desktop.window_geometry(editor)
            self.assertEqual((width, height), (410, 241))
            desktop.type(editor, "dm")
            wait_until(lambda: desktop.window_title(editor) == "Ваше описание к моду ''dm''",
                       message="the editor's title does not follow the name")
            desktop.key(editor, "Tab")
            desktop.type(editor, "Бой всех против всех")
            desktop.wait_node(app.pid, role="text", text="Бой всех против всех")
            shot = desktop.screenshot("description-editor", editor)
            self.assertTrue(shot.is_file())
            desktop.click_node(app.accessible_tree().get(role="push button", name="Сохранить"))
            dismiss_message("Описание к моду ''dm'' успешно сохранено!")
            desktop.wait_window_gone(editor)
            self.assertIn("[dm]\r\ndesc=Бой всех против всех\r\n".encode("cp1251"),
                          (root / "description.ini").read_bytes())

            # A click on the mode shows the new description and names the mode in the title.
            desktop.click_node(app.accessible_tree().get(role="list item", name="dm"))
            wait_until(lambda: desktop.window_title(main) == "CORVANEL v4.3 - мод: ''dm''",
                       message="the title does not name the clicked mode")
            desktop.wait_node(app.pid, role="text", text="Бой всех против всех")
            desktop.screenshot("main-window", main)
            self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
