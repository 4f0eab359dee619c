"""Ends every process of one test desktop, found by the marker in its environment.

`sweep(marker)` is what Desktop does on a normal exit. Run as a script, this
module is the desktop's watchdog: it detaches from the test, waits until its
standard input closes (the test ended, however it ended, even by SIGKILL from a
CTest timeout), then sweeps and removes the desktop's temporary folder. A
desktop's own processes cannot all be tied to the test's life otherwise: the
accessibility bus, for one, is started by another process.

Usage: reaper.py MARKER_ASSIGNMENT TEMP_FOLDER   (MARKER_ASSIGNMENT: "NAME=value")
"""

import os
import shutil
import signal
import sys
import time


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b") ", 1)[1][:1] != b"Z"
    except (OSError, IndexError):
        return False


def marked(assignment):
    needle = assignment.encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if needle in environ.read().split(b"\0") and alive(int(entry)):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def _send(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def sweep(assignment, grace=3.0, on_wait=None):
    """SIGTERM to every marked process, SIGKILL to those still there after `grace` s."""
    pids = marked(assignment)
    for pid in pids:
        _send(pid, signal.SIGTERM)
    deadline = time.monotonic() + grace
    while pids and time.monotonic() < deadline:
        time.sleep(0.05)
        if on_wait:
            on_wait()
        pids = [pid for pid in pids if alive(pid)]
    for pid in pids:
        _send(pid, signal.SIGKILL)


def main():
    assignment, folder = sys.argv[1], sys.argv[2]
    if os.fork() > 0:
        os._exit(0)  # the test reaps this parent; the watchdog is nobody's child
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        sweep(assignment)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
