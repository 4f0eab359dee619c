"""Proves the window-test harness: desktop start and clean-up, tray host, finding
windows, keys, Cyrillic typing, clicks, accessibility reads, popups, screenshots.

Drives xmessage (a plain X program) and window_probe (a tiny Qt window built
beside this test, path in WINDOW_PROBE_BIN).
"""

import os
import struct
import tempfile
import unittest
from pathlib import Path

from harness import Desktop, wait_until

PROBE = os.environ.get("WINDOW_PROBE_BIN", "")


def png_size(path):
    data = Path(path).read_bytes()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    return struct.unpack(">II", data[16:24])


class DesktopTest(unittest.TestCase):
    def test_comes_up_with_tray_and_cleans_up(self):
        with tempfile.TemporaryDirectory() as folder, Desktop(tray=True) as desktop:
            self.assertNotEqual(desktop.tray_owner(), 0)
            leftover = desktop.start("/bin/sleep", args=["300"], cwd=folder)
            message = desktop.start("/usr/bin/xmessage", cwd=folder, args=[
                "-title", "Harness check", "-buttons", "done:3", "-default", "done", "hello"])
            window = desktop.wait_window("^Harness check$")
            self.assertTrue(desktop.is_visible(window))
            x, y, width, height = desktop.window_geometry(window)
            self.assertGreater(width * height, 0)

            shot = desktop.screenshot("xmessage")
            self.assertEqual(png_size(shot), (1024, 768))
            self.assertEqual(png_size(desktop.screenshot("xmessage-window", window)),
                             (width, height))

            desktop.key(window, "Return")  # the default button's code is the exit code
            self.assertEqual(message.wait_exit(), 3)
            self.assertIn(leftover.pid, desktop.processes())

        self.assertFalse(leftover.running())
        self.assertEqual(desktop.processes(), [])  # Xvfb, bus, openbox, trayer, programs


@unittest.skipUnless(PROBE, "WINDOW_PROBE_BIN not set: run through CTest")
class QtWindowTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.output = self.folder / "saved.txt"
        self.desktop = Desktop(tray=True).__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.app = self.desktop.start(PROBE, args=[self.output], cwd=self.folder)
        self.window = self.app.wait_window("^Пробное окно$")

    def field_text(self):
        return self.app.accessible_tree().text_of("Поле ввода")

    def test_typing_keys_and_clicks_reach_the_program(self):
        desktop, app = self.desktop, self.app
        desktop.type(self.window, "Черновик")
        wait_until(lambda: self.field_text() == "Черновик")
        desktop.key(self.window, "ctrl+a", "BackSpace")
        desktop.type(self.window, "Привет, Мир! Ёж 123")
        wait_until(lambda: self.field_text() == "Привет, Мир! Ёж 123",
                   message=f"field shows {self.field_text()!r}")

        flag = app.accessible_tree().get(role="check box", name="Флажок")
        self.assertFalse(flag.checked)
        desktop.click_node(flag)
        wait_until(lambda: app.accessible_tree().get(role="check box").checked)
        desktop.screenshot("probe-filled")

        desktop.click_node(app.accessible_tree().get(role="push button", name="Сохранить"))
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.output.read_text(encoding="utf-8"),
                         "Привет, Мир! Ёж 123\nchecked\n")

    def test_tray_icon_menu_is_driven_by_keys(self):
        desktop, app = self.desktop, self.app
        icon = wait_until(desktop.tray_icons)[0]
        self.assertEqual(desktop.popups(app.pid), [])
        desktop.click(icon, 5, 5, button=3)
        wait_until(lambda: desktop.popups(app.pid))
        desktop.screenshot("probe-tray-menu")
        desktop.key(None, "Down", "Return")  # the only item: "Выход"
        self.assertEqual(app.wait_exit(), 0)
        self.assertFalse(self.output.exists())

    def test_close_request_closes_the_window(self):
        self.desktop.close_window(self.window)
        self.desktop.wait_window_gone(self.window)
        self.assertEqual(self.app.wait_exit(), 0)
        self.assertFalse(self.output.exists())


if __name__ == "__main__":
    unittest.main()
