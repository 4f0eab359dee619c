"""Kestra Manager on a real desktop: type a player id, press two action buttons (one by
keyboard through the tab order, one by mouse at its place in the form), dismiss each
message box and check the admcmd.acf that the game mode would read."""

import re
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, assert_fixed_frame, bin_path, wait_until

TITLE = re.compile(r"^Kestra Manager$")
DONE = "Действие над игроком успешно совершено!"

# Form layout in pixels: the group box sits at (8, 8) in the client area; the buttons are
# 129 x 25 at x 48 in the group box, tops 56, 88, ... 248.
FRAME = (8, 8)
BUTTON_X, BUTTON_WIDTH, BUTTON_HEIGHT = 48, 129, 25
BUTTON_TOPS = {"Кик": 56, "Бан": 88, "Высадить из машины": 120, "Убить": 152,
               "Вылечить и дать броню": 184, "Развооружить": 216, "Заткнуть": 248}


def button_centre(caption):
    return (FRAME[0] + BUTTON_X + BUTTON_WIDTH // 2,
            FRAME[1] + BUTTON_TOPS[caption] + BUTTON_HEIGHT // 2)


class KestradeskWindowTest(unittest.TestCase):
    def test_buttons_write_admin_command(self):
        with tempfile.TemporaryDirectory() as folder, Desktop() as desktop:
            command_file = Path(folder) / "admcmd.acf"
            app = desktop.start(bin_path("kestradesk"), cwd=folder)
            console = app.wait_window(TITLE)

            _, _, width, height = desktop.window_geometry(console)
            self.assertEqual((width, height), (241, 305))
            # A fixed window: no maximise button; its own icon in _NET_WM_ICON.
            assert_fixed_frame(self, desktop, console, minimise=True)
            self.assertEqual(desktop.icon_size(console), (32, 32))
            tree = app.accessible_tree()
            self.assertEqual(tree.get(role="text", name="ID игрока").text, "0")
            self.assertIsNotNone(tree.find(role="push button", name="Высадить из машины"))

            def dismiss_success_box():
                box = wait_until(lambda: [w for w in app_windows() if w != console],
                                 message="no message box appeared")[0]
                desktop.wait_node(app.pid, name=DONE)
                desktop.key(box, "Return")
                desktop.wait_window_gone(box)

            def app_windows():
                return desktop.windows(TITLE, pid=app.pid)

            # The id field has the focus first; replace its "0" with a Cyrillic id.
            desktop.key(console, "ctrl+a")
            desktop.type(console, "Вася")
            # Tab order: field, Кик, Бан, ... so two tabs reach "Бан".
            desktop.key(console, "Tab", "Tab", "space")
            dismiss_success_box()
            self.assertEqual(command_file.read_bytes(), "Вася\r\n2\r\n".encode("cp1251"))

            desktop.click(console, *button_centre("Заткнуть"))
            dismiss_success_box()
            self.assertEqual(command_file.read_bytes(), "Вася\r\n7\r\n".encode("cp1251"))

            self.assertEqual(app_windows(), [console])
            self.assertEqual(app.accessible_tree().get(role="text", name="ID игрока").text,
                             "Вася")
            shot = desktop.screenshot("kestradesk-console", console)
            self.assertTrue(shot.is_file())
            desktop.screenshot("console-frame")
            self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main()
