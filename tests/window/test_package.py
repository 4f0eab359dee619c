"""The programs as the Debian package installs them (unpacked into a fresh root by the
package_deb test): corvanel with --folder works in that folder; without it, the installed
corvanel asks for the server folder once, with a folder dialog, and remembers it;
kestradesk with --folder writes admcmd.acf there."""

import os
import re
import sys
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, make_demo_folder, wait_until

TITLE = re.compile(r"^CORVANEL v4\.3a$")
FOLDER_DIALOG = re.compile(r"^Выберите папку сервера")


def package_root():
    root = os.environ.get("CORVANEL_PACKAGE_ROOT")
    if not root or not Path(root, "usr/bin/corvanel").is_file():
        print("the package is not unpacked (run the package_deb test)", file=sys.stderr)
        raise unittest.SkipTest("the package is not unpacked")
    return Path(root)


def make_server_folder(folder):
    make_demo_folder(folder).unlink()  # the installed program serves this folder
    return Path(folder)


class InstalledProgramsTest(unittest.TestCase):
    def test_corvanel_with_folder_option(self):
        corvanel = package_root() / "usr" / "bin" / "corvanel"
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            server = make_server_folder(Path(tmp) / "server")
            app = desktop.start(corvanel, ["--folder", server], cwd=tmp)
            window = app.wait_window(TITLE)
            self.assertIn("Количество модов: 4", app.accessible_tree().dump())
            desktop.screenshot("installed-corvanel", window)
            registry = desktop.config_home / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"
            stored = wait_until(lambda: registry.is_file() and registry.read_bytes())
            self.assertIn(b'"InstallPath"="' + bytes(server) + b'"', stored)
            self.assertNotIn(b'"ServerFolder"', stored)  # --folder is for this run only
            desktop.close_window(window)
            self.assertEqual(app.wait_exit(), 0)

    def test_corvanel_asks_for_the_server_folder_once(self):
        corvanel = package_root() / "usr" / "bin" / "corvanel"
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            server = make_server_folder(Path(tmp) / "server")
            app = desktop.start(corvanel, cwd=tmp)
            dialog = app.wait_window(FOLDER_DIALOG)
            desktop.screenshot("folder-dialog", dialog)
            self.assertEqual(desktop.windows(TITLE, pid=app.pid), [])
            desktop.type(dialog, str(server))
            desktop.key(dialog, "Return")
            window = app.wait_window(TITLE)
            self.assertIn("Количество модов: 4", app.accessible_tree().dump())
            desktop.close_window(window)
            self.assertEqual(app.wait_exit(), 0)

            # Remembered: the next start goes straight to the window.
            again = desktop.start(corvanel, cwd=tmp)
            again.wait_window(TITLE)
            self.assertEqual(desktop.windows(FOLDER_DIALOG, pid=again.pid), [])
            self.assertIn("Количество модов: 4", again.accessible_tree().dump())

    def test_kestradesk_with_folder_option(self):
        kestradesk = package_root() / "usr" / "bin" / "kestradesk"
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            target = Path(tmp) / "gamemode"
            target.mkdir()
            app = desktop.start(kestradesk, ["--folder", target], cwd=tmp)
            app.wait_window(re.compile("^Kestra Manager$"))
            desktop.click_node(app.accessible_tree().get(role="push button", name="Кик"))
            wait_until(lambda: (target / "admcmd.acf").is_file(), message="no admcmd.acf")
            self.assertEqual((target / "admcmd.acf").read_bytes(), b"0\r\n1\r\n")
            self.assertFalse((Path(tmp) / "admcmd.acf").exists())


if __name__ == "__main__":
    unittest.main()
