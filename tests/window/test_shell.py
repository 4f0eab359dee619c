"""The main window's shell on a real desktop with a tray host: Ctrl+T docks an icon in the
tray and hides the window, a left or right click on the icon brings the window back and
takes the icon away; F4 opens the about box, which Escape or OK closes and whose web link
sends the window to the tray; F1 shows the help message; Ctrl+E ends the program. The
menu's shortcuts work with the focus in a text box or in the connection type, which have Ctrl+A and
Ctrl+E of their own.
Each fixed-size window has a frame without a maximise button. Screenshots of the main
window, the about box and the description editor (each alone and in its frame) are kept with
the test's artifacts."""

import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, assert_fixed_frame, bin_path, wait_until

ROOT = Path(__file__).resolve().parents[2]
MAIN_TITLE = re.compile(r"^CORVANEL v4\.3a$")
ABOUT_TITLE = re.compile(r"^Информация$")

# The about box's OK button: (152, 88), 89 x 25 in its client area.
ABOUT_OK = (152 + 89 // 2, 88 + 25 // 2)
# The web link: (8, 64), 377 x 17; its text is centred.
ABOUT_LINK = (8 + 377 // 2, 64 + 17 // 2)


def start_in_demo_folder(desktop, folder):
    subprocess.run([str(ROOT / "scripts" / "make-demo-folder.sh"), str(folder),
                    str(bin_path("corvanel").parent)], check=True)
    app = desktop.start(Path(folder) / "corvanel")
    return app, app.wait_window(MAIN_TITLE)


class ShellWindowTest(unittest.TestCase):
    def test_tray_trips_and_exit(self):
        with tempfile.TemporaryDirectory() as folder, Desktop(tray=True) as desktop:
            app, window = start_in_demo_folder(desktop, folder)
            self.assertEqual(desktop.tray_icons(), [])
            _, _, width, height = desktop.window_geometry(window)
            self.assertEqual(width, 658)
            desktop.screenshot("main-window", window)
            self.assert_fixed_frame(desktop, window, minimise=True)
            desktop.screenshot("main-window-frame")

            for button, action in ((1, "left press"), (3, "right click")):
                with self.subTest(action):
                    desktop.key(window, "ctrl+t")
                    desktop.wait_window_gone(window)
                    icon = wait_until(desktop.tray_icons, message="no icon docked in the tray")[0]
                    self.assertTrue(app.running())

                    _, _, icon_width, icon_height = desktop.window_geometry(icon)
                    # Away first: a pointer already on the spot never reports its arrival.
                    desktop.xdotool("mousemove", "--sync", 10, 700)
                    desktop.click(icon, icon_width // 2, icon_height // 2, button=button)
                    wait_until(lambda: desktop.is_visible(window), message="window not back")
                    wait_until(lambda: desktop.tray_icons() == [], message="icon still docked")
                    self.assertEqual(desktop.popups(pid=app.pid), [], "the icon has no menu")

            desktop.key(window, "ctrl+e")
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(desktop.tray_icons(), [])

    def test_about_box_help_and_editor(self):
        with tempfile.TemporaryDirectory() as folder, Desktop(tray=True) as desktop:
            app, window = start_in_demo_folder(desktop, folder)

            desktop.key(window, "F4")
            box = app.wait_window(ABOUT_TITLE)
            self.assertEqual(desktop.window_geometry(box)[2:], (394, 121))
            tree = app.accessible_tree()
            self.assertIsNotNone(tree.find(role="label", name="CORVANEL v4.3a"))
            self.assertIsNotNone(tree.find(role="label",
                                           name="Сайт - http://corvanel.example.org"))
            desktop.screenshot("about-box", box)
            self.assert_fixed_frame(desktop, box, minimise=False)
            desktop.screenshot("about-box-frame")
            desktop.key(box, "Escape")
            desktop.wait_window_gone(box)

            desktop.key(window, "F4")
            box = app.wait_window(ABOUT_TITLE)
            desktop.click(box, *ABOUT_OK)
            desktop.wait_window_gone(box)
            self.assertTrue(desktop.is_visible(window))

            # The web link: the box closes and the window goes to the tray; the program
            # lives on with no window shown, and the icon brings the window back.
            desktop.key(window, "F4")
            box = app.wait_window(ABOUT_TITLE)
            desktop.click(box, *ABOUT_LINK)
            desktop.wait_window_gone(box)
            desktop.wait_window_gone(window)
            icon = wait_until(desktop.tray_icons, message="no icon docked in the tray")[0]
            self.assertTrue(app.running())
            desktop.click(icon, 4, 4)
            wait_until(lambda: desktop.is_visible(window), message="window not back")

            desktop.key(window, "F1")
            message = app.wait_window(re.compile("^CORVANEL$"))
            self.assertIn("обращайтесь к автору программы", app.accessible_tree().dump())
            desktop.key(message, "Return")
            desktop.wait_window_gone(message)

            desktop.key(window, "ctrl+d")
            editor = wait_until(lambda: [w for w in desktop.windows(pid=app.pid)
                                         if w != window], message="no description editor")[0]
            desktop.screenshot("description-editor", editor)
            self.assert_fixed_frame(desktop, editor, minimise=False)
            desktop.screenshot("description-editor-frame")
            desktop.key(editor, "Escape")
            desktop.wait_window_gone(editor)

            desktop.close_window(window)
            self.assertEqual(app.wait_exit(), 0)

    def test_shortcuts_with_the_focus_in_text_boxes(self):
        # The host name box by its name; the connection type (named by its current text) by its
        # role, then the text box inside it.
        targets = (("host name", lambda tree: tree.get(role="text", name="Имя хоста (сервера)")),
                   ("connection type",
                    lambda tree: tree.get(role="combo box").find(role="text")))
        with Desktop(tray=True) as desktop:
            for control, find in targets:
                with self.subTest(control), tempfile.TemporaryDirectory() as folder:
                    app, window = start_in_demo_folder(desktop, folder)

                    def focused():
                        node = find(app.accessible_tree())
                        return node is not None and "focused" in node.states

                    desktop.click_node(find(app.accessible_tree()))
                    wait_until(focused, message=f"no focus in {control}")

                    # Ctrl+A: the file dialog of "Открыть AMX-файл", not select-all.
                    desktop.key(window, "ctrl+a")
                    dialog = app.wait_window(re.compile(r"^Открыть AMX-файл"))
                    desktop.screenshot(f"file-dialog-from-{control}", dialog)
                    desktop.key(dialog, "Escape")
                    desktop.wait_window_gone(dialog)

                    # Ctrl+E: the program ends, not the cursor to the line's end. The
                    # focus went back to the box when the dialog closed.
                    wait_until(focused, message=f"focus not back in {control}")
                    desktop.key(window, "ctrl+e")
                    self.assertEqual(app.wait_exit(), 0)

    def assert_fixed_frame(self, desktop, window, minimise=False):
        assert_fixed_frame(self, desktop, window, minimise)


if __name__ == "__main__":
    unittest.main()
