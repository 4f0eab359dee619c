"""Kestra Manager offers the players a running stand-in server reports: typing part of a
name lists "12 — Вася", picking it leaves the id 12 in the box and a button writes it. With
the server stopped, the box asks again on focus, offers nothing, and the console works as a
plain console. All traffic goes to the loopback address."""

import os
import re
import signal
import socket
import struct
import tempfile
import time
import unittest
from pathlib import Path

from harness import Desktop, bin_path, copy_program, wait_until
from standin import stop_servers

TITLE = re.compile(r"^Kestra Manager$")
DONE = "Действие над игроком успешно совершено!"
FRAME = (8, 8)
KICK_CENTRE = (FRAME[0] + 48 + 129 // 2, FRAME[1] + 56 + 25 // 2)
BAN_CENTRE = (FRAME[0] + 48 + 129 // 2, FRAME[1] + 88 + 25 // 2)
ID_BOX_CENTRE = (FRAME[0] + 112 + 65 // 2, FRAME[1] + 24 + 19 // 2)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers_info(port):
    """True once the stand-in answers an 'i' request on the loopback address."""
    request = b"SAMP" + bytes([127, 0, 0, 1]) + struct.pack("<H", port) + b"i"
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(0.2)
        try:
            s.sendto(request, ("127.0.0.1", port))
            return s.recv(2048).startswith(request)
        except OSError:
            return False


class KestradeskPlayersTest(unittest.TestCase):
    def test_completion_fills_the_id_and_stopped_server_leaves_console_usable(self):
        with tempfile.TemporaryDirectory() as folder, Desktop() as desktop:
            root = Path(folder)
            port = free_udp_port()
            (root / "server.cfg").write_bytes(
                f"maxplayers 32\r\nport {port}\r\nhostname Тест\r\ngamemode0 lvdm 1\r\n"
                .encode("cp1251"))
            (root / "players.txt").write_bytes("12 Вася 5 30\r\n3 Bob 0 10\r\n".encode("cp1251"))
            server = desktop.start(copy_program("samp-server.exe", root), cwd=root)
            try:
                wait_until(lambda: answers_info(port), timeout=10,
                           message="the stand-in does not answer queries")
                command_file = root / "admcmd.acf"
                app = desktop.start(bin_path("kestradesk"),
                                    args=["--server", f"127.0.0.1:{port}"], cwd=root)
                console = app.wait_window(TITLE)
                self.assertEqual(desktop.window_geometry(console)[2:], (241, 305))

                def id_text():
                    return app.accessible_tree().get(role="text", name="ID игрока").text

                def dismiss_success_box():
                    box = wait_until(lambda: [w for w in desktop.windows(TITLE, pid=app.pid)
                                              if w != console],
                                     message="no message box appeared")[0]
                    desktop.wait_node(app.pid, name=DONE)
                    desktop.key(box, "Return")
                    desktop.wait_window_gone(box)

                # The box has the focus at start, so the list has been asked for already.
                desktop.key(console, "ctrl+a")
                desktop.type(console, "Ва")
                popup = wait_until(lambda: desktop.popups(pid=app.pid),
                                   message="no completion list appeared")[-1]
                desktop.screenshot("kestradesk-completion")
                desktop.key(None, "Down", "Return")
                desktop.wait_window_gone(popup)
                wait_until(lambda: id_text() == "12",
                           message=f"the id box holds {id_text()!r}, not 12")

                desktop.click(console, *KICK_CENTRE)
                dismiss_success_box()
                self.assertEqual(command_file.read_bytes(), b"12\r\n1\r\n")

                # Server stopped: the box asks again when it gets the focus back (the last
                # button pressed has it now), learns there is nobody, and offers nothing.
                os.kill(server.pid, signal.SIGTERM)
                self.assertEqual(server.wait_exit(), 0)
                started = time.monotonic()
                desktop.click(console, *ID_BOX_CENTRE)
                desktop.key(console, "ctrl+a")
                desktop.type(console, "Ва")
                wait_until(lambda: id_text() == "Ва", timeout=5)
                self.assertEqual(desktop.popups(pid=app.pid), [])
                desktop.key(console, "ctrl+a")
                desktop.type(console, "7")
                wait_until(lambda: id_text() == "7", timeout=5)
                desktop.click(console, *BAN_CENTRE)
                dismiss_success_box()
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(command_file.read_bytes(), b"7\r\n2\r\n")
                self.assertTrue(app.running())
                desktop.screenshot("kestradesk-no-server", console)
            finally:
                stop_servers(root)


if __name__ == "__main__":
    unittest.main()
