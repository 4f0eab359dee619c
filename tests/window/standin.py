"""The stand-in server's log in a program folder, and ending the stand-ins a test started
(they outlive corvanel by design)."""

import os
import re
import signal
from pathlib import Path

from harness import copy_program, wait_until


def server_folder(folder, mode_list, descriptions):
    """Makes `folder` a program folder with the stand-in as samp-server.exe, an empty gamemodes
    folder, and mode.txt and description.ini holding these texts in windows-1251."""
    root = Path(folder)
    (root / "gamemodes").mkdir()
    (root / "mode.txt").write_bytes(mode_list.encode("cp1251"))
    (root / "description.ini").write_bytes(descriptions.encode("cp1251"))
    copy_program("samp-server.exe", root)
    return root


def server_log(root):
    """(event, pid, gamemode0) per line of the stand-in's server_log.txt."""
    path = root / "server_log.txt"
    entries = []
    if path.exists():
        for line in path.read_text(encoding="cp1251").splitlines():
            match = re.match(r"^(start|stop) pid=(\d+)(?: gamemode0=(.*))?$", line)
            assert match, line
            entries.append((match.group(1), int(match.group(2)), match.group(3)))
    return entries


def started_servers(root):
    return [pid for event, pid, _ in server_log(root) if event == "start"]


def running_servers(root):
    running = []
    for event, pid, _ in server_log(root):
        if event == "start":
            running.append(pid)
        elif pid in running:
            running.remove(pid)
    return running


def stop_servers(root):
    """Asks every stand-in still running to close, and kills those that do not."""
    for pid in running_servers(root):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        wait_until(lambda: not running_servers(root), timeout=5)
    except TimeoutError:
        for pid in running_servers(root):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
