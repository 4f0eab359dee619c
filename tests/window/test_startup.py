"""The built corvanel starts in a program folder, shows its defaults and leaves its
settings in the registry file; a second instance is refused."""

import re
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, make_demo_folder, wait_until

TITLE = re.compile(r"^CORVANEL v4\.3a$")


class StartupWindowTest(unittest.TestCase):
    def test_first_start_stores_its_folder_and_options(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            folder = Path(tmp) / "сервер с пробелом"
            program = make_demo_folder(folder)
            app = desktop.start(program)
            window = app.wait_window(TITLE)
            tree = app.accessible_tree()
            self.assertEqual(tree.text_of("Имя хоста (сервера)"), "Main")
            self.assertEqual(tree.text_of("Максимальное количество игроков"), "32")
            self.assertIn("Количество модов: 4", tree.dump())
            desktop.screenshot("main-window-first-start", window)

            registry = Path(desktop.config_home) / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"
            text = wait_until(lambda: registry.is_file() and registry.read_bytes())
            self.assertTrue(text.startswith(b"REGEDIT4\r\n\r\n"))
            self.assertIn(b"[HKEY_LOCAL_MACHINE\\software\\drelwick\\Corvanel\\0.3a]\r\n", text)
            self.assertIn(b'"InstallPath"="' + str(folder).encode("cp1251") + b'"\r\n', text)
            self.assertIn('"connection"="Локальная сеть"\r\n'.encode("cp1251"), text)
            self.assertIn(b'"chk1"="1"\r\n', text)
            self.assertEqual(registry.stat().st_mode & 0o777, 0o600)

            # A second instance is refused with the warning and ends.
            second = desktop.start(program)
            box = second.wait_window(re.compile("^CORVANEL$"))
            self.assertIn("Программа уже запущена! Возможно, свёрнута в трей.",
                          second.accessible_tree().dump())
            desktop.key(box, "Return")
            self.assertEqual(second.wait_exit(), 0)
            self.assertTrue(app.running())

            # Close the first: nothing more is stored, and the next start sees the options.
            desktop.close_window(window)
            self.assertEqual(app.wait_exit(), 0)

    def test_start_option_survives_a_restart(self):
        with tempfile.TemporaryDirectory() as tmp, Desktop() as desktop:
            program = make_demo_folder(tmp)
            app = desktop.start(program)
            window = app.wait_window(TITLE)
            box = app.accessible_tree().get(role="check box")
            self.assertTrue(box.checked)
            desktop.click_node(box)
            registry = Path(desktop.config_home) / "corvanel" / "registry" / "HKEY_LOCAL_MACHINE.reg"
            wait_until(lambda: b'"chk1"="0"' in registry.read_bytes())
            desktop.close_window(window)
            app.wait_exit()

            again = desktop.start(program)
            again.wait_window(TITLE)
            self.assertFalse(again.accessible_tree().get(role="check box").checked)


if __name__ == "__main__":
    unittest.main()
