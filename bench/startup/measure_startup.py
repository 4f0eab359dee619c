#!/usr/bin/python3
"""Start-up benchmark: the built corvanel against a minimal Qt window program.

Both programs start on the same private X desktop (Xvfb and openbox, from the window-test
harness), taking turns, several times. For each start it measures

- the time from the start of the process until its top-level window is mapped (viewable on
  the screen), polling the X server every 2 ms;
- its peak memory: VmHWM of /proc/PID/status once the window has been shown for a second,
  so the first paint is counted.

corvanel starts in a program folder of 16,383 modes (`mode.txt`, `description.ini` with a
section per mode, the stand-in server). The floor is `minimal_window` (bench/startup/
minimal_window.cpp), an empty QMainWindow of the same size built by the project. One start
of each is made first and not counted, so both are measured with warm file caches and, for
corvanel, an existing settings store. The figures are the medians; the ratios are
corvanel's median over the floor's.

Usage: measure_startup.py [--bin-dir DIR] [--runs N] [--modes N] [--json FILE]
  DIR holds the built corvanel, samp-server.exe and minimal_window (default: build-bench/bin
  of this checkout, or CORVANEL_BIN_DIR).
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "window"))

import xlib  # noqa: E402
from harness import Desktop  # noqa: E402

POLL_SECONDS = 0.002
SETTLE_SECONDS = 1.0
MAP_TIMEOUT_SECONDS = 60
TIME_TARGET = 1.3
MEMORY_TARGET = 1.3

# Environment the desktop sets for accessibility tests; a benchmark start runs without it,
# as a user's program usually does, for both programs alike.
ACCESSIBILITY_VARIABLES = ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "NO_AT_BRIDGE")


def mode_name(n):
    """The same names as bench/sample_files.cpp: every fourth one Cyrillic."""
    return f"режим_{n:07d}" if n % 4 == 3 else f"gamemode_{n:07d}"


def make_program_folder(folder, bin_dir, modes):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "gamemodes").mkdir(exist_ok=True)
    names = [mode_name(n) for n in range(modes)]
    lines = ["Список модов"] + names
    (folder / "mode.txt").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1251"))
    sections = "".join(f"[{name}]\r\ndesc=Описание мода номер {n}: команды, карта, правила\r\n"
                       for n, name in enumerate(names))
    (folder / "description.ini").write_bytes(sections.encode("cp1251"))
    for program in ("corvanel", "samp-server.exe"):
        shutil.copy2(bin_dir / program, folder / program)
    return folder / "corvanel"


def read_status(pid):
    """VmHWM and VmRSS of a process, in KiB."""
    values = {}
    with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmHWM", "VmRSS"):
                values[key] = int(rest.split()[0])
    return values


def wait_mapped(display, process):
    """Seconds on the monotonic clock at which a window of the process became viewable."""
    deadline = time.monotonic() + MAP_TIMEOUT_SECONDS
    with xlib.connect(display) as x:
        while True:
            for window in x.client_list():
                if x.window_pid(window) == process.pid and x.is_viewable(window):
                    return time.monotonic()
            if process.poll() is not None:
                raise RuntimeError(f"the program exited with {process.returncode} before "
                                   "showing a window")
            if time.monotonic() > deadline:
                raise TimeoutError("no window mapped in time")
            time.sleep(POLL_SECONDS)


def end(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def measure_once(desktop, env, program, log):
    started = time.monotonic()
    process = subprocess.Popen([str(program)], cwd=str(program.parent), env=env,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                               start_new_session=True)
    try:
        mapped = wait_mapped(desktop.display, process)
        time.sleep(SETTLE_SECONDS)
        memory = read_status(process.pid)
        return {"seconds": mapped - started, "peak_kib": memory["VmHWM"],
                "rss_kib": memory["VmRSS"]}
    finally:
        end(process)


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    default_bin = os.environ.get("CORVANEL_BIN_DIR") or str(ROOT / "build-bench" / "bin")
    parser.add_argument("--bin-dir", default=default_bin)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--modes", type=int, default=16383)
    parser.add_argument("--json", help="write every run's figures to this file")
    args = parser.parse_args()
    bin_dir = Path(args.bin_dir).resolve()
    for program in ("corvanel", "samp-server.exe", "minimal_window"):
        if not (bin_dir / program).is_file():
            sys.exit(f"{bin_dir / program} is not built")

    with tempfile.TemporaryDirectory(prefix="corvanel-startup-") as tmp, \
            Desktop(accessibility=False, name="startup-bench") as desktop:
        corvanel = make_program_folder(Path(tmp) / "server", bin_dir, args.modes)
        minimal = Path(tmp) / "minimal" / "minimal_window"
        minimal.parent.mkdir()
        shutil.copy2(bin_dir / "minimal_window", minimal)
        env = {k: v for k, v in desktop.env.items() if k not in ACCESSIBILITY_VARIABLES}
        programs = {"minimal_window": minimal, "corvanel": corvanel}
        runs = {name: [] for name in programs}
        with open(desktop.artifacts / "programs.log", "w", encoding="utf-8") as log:
            for round_number in range(args.runs + 1):
                # Taking turns spreads the machine's noise over both programs alike.
                for name, program in programs.items():
                    figures = measure_once(desktop, env, program, log)
                    if round_number > 0:  # the first round only warms the caches up
                        runs[name].append(figures)

    floor, own = runs["minimal_window"], runs["corvanel"]
    time_ratio = median(own, "seconds") / median(floor, "seconds")
    memory_ratio = median(own, "peak_kib") / median(floor, "peak_kib")
    print(f"Start-up to a mapped window, {args.runs} runs each, medians "
          f"(corvanel with {args.modes} modes)")
    print(f"{'program':<16}{'time ms':>10}{'peak MiB':>11}")
    for name, figures in runs.items():
        print(f"{name:<16}{median(figures, 'seconds') * 1000:>10.1f}"
              f"{median(figures, 'peak_kib') / 1024:>11.1f}")
    print(f"{'ratio':<16}{time_ratio:>10.2f}{memory_ratio:>11.2f}"
          f"   (targets: time <= {TIME_TARGET}, memory <= {MEMORY_TARGET})")
    print(f"time {'met' if time_ratio <= TIME_TARGET else 'MISSED'}, "
          f"memory {'met' if memory_ratio <= MEMORY_TARGET else 'MISSED'}")
    if args.json:
        Path(args.json).write_text(json.dumps({
            "modes": args.modes, "runs": runs,
            "time_ratio": time_ratio, "memory_ratio": memory_ratio}, indent=2))


if __name__ == "__main__":
    main()
