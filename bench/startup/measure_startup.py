#!/usr/bin/python3
"""Start-up benchmark: the built corvanel against a minimal Qt window program.

Both programs start on the same private X desktop, taking turns (the order swaps every
round), several times. Two desktops are measured, one after the other:

- bare: Xvfb with no window manager, so nothing but the programs' own work counts. A
  watcher listens to the root window before the program starts and notes when the MapNotify
  of the program's top-level window arrives (map_watch.py);
- openbox: the window-test desktop, as a user sees it; the watcher polls the X server every
  2 ms until the window is viewable (openbox maps it in its frame).

For each start it takes the time from the start of the process until the map, and the peak
memory: VmHWM of /proc/PID/status once the window has been shown for a second, so the first
paint is counted.

corvanel starts in a program folder of 16,383 modes (`mode.txt`, `description.ini` with a
section per mode, the stand-in server). The floor is `minimal_window` (bench/startup/
minimal_window.cpp), a QMainWindow of the same size with a menu bar and a line of text. One
round is made first and not counted, so both are measured with warm file caches and, for
corvanel, an existing settings store. Each round gives a pair of starts; the ratios are the
medians of the per-pair ratios (a load that slows one round slows both of its starts), the
times and sizes the medians of each program's own figures.

Usage: measure_startup.py [--bin-dir DIR] [--runs N] [--modes N] [--desktop KIND] [--json FILE]
  DIR holds the built corvanel, samp-server.exe and minimal_window (default: build-bench/bin
  of this checkout, or CORVANEL_BIN_DIR). KIND is bare, openbox or both (the default).
"""

import argparse
import contextlib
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

sys.path.insert(0, str(Path(__file__).resolve().parent))
from map_watch import MapWatcher  # noqa: E402

POLL_SECONDS = 0.002
SETTLE_SECONDS = 1.0
MAP_TIMEOUT_SECONDS = 60
TIME_TARGET = 1.25
MEMORY_TARGET = 1.2
DESKTOPS = ("bare", "openbox")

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


def poll_mapped(display, process):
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
    with contextlib.ExitStack() as stack:
        # On a bare server the watcher listens before the program starts.
        watch = None if desktop.window_manager else stack.enter_context(
            MapWatcher(desktop.display))
        started = time.monotonic()
        process = subprocess.Popen([str(program)], cwd=str(program.parent), env=env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   start_new_session=True)
        stack.callback(end, process)
        if watch is None:
            mapped = poll_mapped(desktop.display, process)
        else:
            mapped = watch.wait_mapped(process, MAP_TIMEOUT_SECONDS)
        time.sleep(SETTLE_SECONDS)
        memory = read_status(process.pid)
        return {"seconds": mapped - started, "peak_kib": memory["VmHWM"],
                "rss_kib": memory["VmRSS"]}


def measure_desktop(kind, programs, runs_wanted):
    """Every counted start of both programs on one desktop, in pairs."""
    runs = {name: [] for name in programs}
    with Desktop(accessibility=False, name=f"startup-bench-{kind}",
                 window_manager=(kind == "openbox")) as desktop:
        env = {k: v for k, v in desktop.env.items() if k not in ACCESSIBILITY_VARIABLES}
        with open(desktop.artifacts / "programs.log", "w", encoding="utf-8") as log:
            for round_number in range(runs_wanted + 1):
                # Taking turns, in an order that swaps every round, spreads the machine's
                # noise and any advantage of going first over both programs alike.
                order = list(programs.items())
                if round_number % 2:
                    order.reverse()
                for name, program in order:
                    figures = measure_once(desktop, env, program, log)
                    if round_number > 0:  # the first round only warms the caches up
                        runs[name].append(figures)
    return runs


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def pair_ratios(runs, key):
    return [own[key] / floor[key] for own, floor in zip(runs["corvanel"], runs["minimal_window"])]


def summarise(kind, runs, modes):
    time_ratios = pair_ratios(runs, "seconds")
    memory_ratios = pair_ratios(runs, "peak_kib")
    summary = {"time_ratio": statistics.median(time_ratios),
               "memory_ratio": statistics.median(memory_ratios),
               "time_ratio_range": [min(time_ratios), max(time_ratios)],
               "memory_ratio_range": [min(memory_ratios), max(memory_ratios)]}
    print(f"Start-up to a mapped window on the {kind} desktop, {len(time_ratios)} pairs, "
          f"medians (corvanel with {modes} modes)")
    print(f"{'program':<16}{'time ms':>10}{'peak MiB':>11}")
    for name, figures in runs.items():
        print(f"{name:<16}{median(figures, 'seconds') * 1000:>10.1f}"
              f"{median(figures, 'peak_kib') / 1024:>11.1f}")
    print(f"{'ratio':<16}{summary['time_ratio']:>10.2f}{summary['memory_ratio']:>11.2f}"
          f"   (median of the pairs; targets: time <= {TIME_TARGET}, memory <= {MEMORY_TARGET})")
    print(f"{'pairs ranged':<16}{min(time_ratios):>5.2f}-{max(time_ratios):.2f}"
          f"{min(memory_ratios):>6.2f}-{max(memory_ratios):.2f}")
    print(f"time {'met' if summary['time_ratio'] <= TIME_TARGET else 'MISSED'}, "
          f"memory {'met' if summary['memory_ratio'] <= MEMORY_TARGET else 'MISSED'}")
    return summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    default_bin = os.environ.get("CORVANEL_BIN_DIR") or str(ROOT / "build-bench" / "bin")
    parser.add_argument("--bin-dir", default=default_bin)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--modes", type=int, default=16383)
    parser.add_argument("--desktop", choices=DESKTOPS + ("both",), default="both")
    parser.add_argument("--json", help="write every run's figures to this file")
    args = parser.parse_args()
    bin_dir = Path(args.bin_dir).resolve()
    for program in ("corvanel", "samp-server.exe", "minimal_window"):
        if not (bin_dir / program).is_file():
            sys.exit(f"{bin_dir / program} is not built")
    kinds = DESKTOPS if args.desktop == "both" else (args.desktop,)

    results = {"modes": args.modes}
    with tempfile.TemporaryDirectory(prefix="corvanel-startup-") as tmp:
        corvanel = make_program_folder(Path(tmp) / "server", bin_dir, args.modes)
        minimal = Path(tmp) / "minimal" / "minimal_window"
        minimal.parent.mkdir()
        shutil.copy2(bin_dir / "minimal_window", minimal)
        programs = {"minimal_window": minimal, "corvanel": corvanel}
        for number, kind in enumerate(kinds):
            if number:
                print()
            runs = measure_desktop(kind, programs, args.runs)
            results[kind] = {"runs": runs, **summarise(kind, runs, args.modes)}
    if args.json:
        Path(args.json).write_text(json.dumps(results, indent=2))


if __name__ == "__main__":
    main()
