"""Qt's own texts are Russian in both programs: the file dialog of corvanel (its buttons and
labels read through the accessibility bus), opened in the home folder at first and then in
the folder of the file chosen last, and the command-line help. Without the translation file
the program still starts."""

import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, bin_path, copy_program, make_demo_folder, wait_until

MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
DIALOG_TITLE = re.compile(r"^Открыть AMX-файл\.\.\.$")


def qt_plugin_folder():
    for tool in ("/usr/lib/qt6/bin/qtpaths6", "qtpaths6"):
        if shutil.which(tool):
            return subprocess.run([tool, "--query", "QT_INSTALL_PLUGINS"], check=True,
                                  capture_output=True, text=True).stdout.strip()
    return "/usr/lib/x86_64-linux-gnu/qt6/plugins"


class TranslationsTest(unittest.TestCase):
    def test_file_dialog_is_russian_and_remembers_its_folder(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            program = make_demo_folder(Path(tmp) / "server")
            mods = Path(tmp) / "mods"
            mods.mkdir()
            (mods / "dm.amx").write_bytes(b"AMX dm")
            app = desktop.start(program)
            main = app.wait_window(MAIN_TITLE)

            def open_dialog():
                desktop.xdotool("mousemove", 0, 0)  # a click where the pointer is waits forever
                desktop.click_node(app.accessible_tree().get(role="push button",
                                                             name="Открыть AMX-файл"))
                return wait_until(lambda: desktop.windows(DIALOG_TITLE, pid=app.pid))[0]

            dialog = open_dialog()
            tree = desktop.wait_node(app.pid, role="dialog", name=DIALOG_TITLE)
            buttons = {node.name for node in tree.find_all(role="push button")}
            self.assertTrue({"Открыть", "Отмена"} <= buttons, tree.dump())
            labels = {node.name for node in tree.find_all(role="label")}
            self.assertTrue({"Перейти к:", "Имя файла:", "Типы файлов:"} <= labels, tree.dump())
            self.assertNotIn("Cancel", buttons)
            self.assertIn(str(desktop.home), tree.dump())  # the home folder at first
            desktop.screenshot("file-dialog-russian", dialog)

            desktop.type(dialog, str(mods / "dm.amx"))
            desktop.key(dialog, "Return")
            desktop.wait_window_gone(dialog)

            # The next time it opens where the last file was chosen.
            dialog = open_dialog()
            tree = desktop.wait_node(app.pid, role="dialog", name=DIALOG_TITLE)
            wait_until(lambda: str(mods) in desktop.accessible_tree(app.pid).dump(),
                       message="the dialog did not open in the folder of the last file")
            desktop.key(dialog, "Escape")
            desktop.wait_window_gone(dialog)
            self.assertTrue(app.running())
            desktop.close_window(main)

    def test_missing_translation_file_does_not_stop_the_program(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            program = make_demo_folder(Path(tmp) / "server")
            # Qt reads qt.conf beside the program: translations from a folder that has none.
            (program.parent / "qt.conf").write_text("[Paths]\nTranslations=/nonexistent\n")
            app = desktop.start(program, env_extra={"QT_PLUGIN_PATH": qt_plugin_folder()})
            app.wait_window(MAIN_TITLE)
            self.assertIn("Количество модов: 4", app.accessible_tree().dump())

    def test_command_line_help_and_version(self):
        for name in ("corvanel", "kestradesk"):
            # No display needed: --help and --version answer before any window system.
            result = subprocess.run([str(bin_path(name)), "--help"], capture_output=True,
                                    text=True, env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("Использование:", result.stdout)
            self.assertIn("--folder <папка>", result.stdout)
            self.assertIn("Вывод справки по параметрам командной строки.", result.stdout)
            version = subprocess.run([str(bin_path(name)), "--version"], capture_output=True,
                                     text=True, env={"PATH": "/usr/bin:/bin"})
            self.assertEqual((version.returncode, version.stdout), (0, f"{name} 4.3a\n"))


if __name__ == "__main__":
    unittest.main()
