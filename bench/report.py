#!/usr/bin/python3
"""Runs the benchmark programs and prints each figure beside its floor, as a Markdown table.

Every figure is the median of several repetitions, and its ratio is taken to a floor measured
in the same run (the machines are shared and noisy): for the mode list, the same names handed
to a bare list widget in one addItems call; for a read, reading the same file whole; for a
write, writing the same number of bytes through the atomic replacement every store uses
(temporary file, flush to disk, rename). Times are wall-clock ("time") and processor time of
the process ("cpu"); the ratio columns give both.

Usage: report.py [--bin-dir DIR] [--repetitions N] [--startup]
  DIR holds bench_mode_list and bench_stores (default: build-bench/bin of this checkout).
  --startup also runs bench/startup/measure_startup.py.
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
FRAME_MS = 16.0
MODE_LIST_TARGET = 1.5

LIST = "/process_time/real_time"
# (what, benchmark, floor, target): target is a ratio for the mode list, an absolute time in
# milliseconds for the reads that must fit well within a frame, None where none is set.
COMPARISONS = [
    ("load_mode_list, 16,383 modes", f"BM_LoadModeList/16383{LIST}",
     f"BM_Floor_AddItems/16383{LIST}", None),
    ("load_mode_list, 1,000,000 modes", f"BM_LoadModeList/1000000{LIST}",
     f"BM_Floor_AddItems/1000000{LIST}", ("ratio", MODE_LIST_TARGET)),
    ("the same, floor of one-height items", f"BM_LoadModeList/1000000{LIST}",
     f"BM_Floor_AddItems_UniformSizes/1000000{LIST}", None),
    ("read_description, last of 16,383 sections", "BM_ReadDescription",
     "BM_Floor_ReadFile/description.ini", ("ms", FRAME_MS)),
    ("write_description, last of 16,383 sections", "BM_WriteDescription",
     "BM_Floor_AtomicWrite/description.ini", None),
    ("read_reg_string, key of 1,000 values", "BM_ReadRegString", "BM_Floor_ReadFile/registry",
     ("ms", FRAME_MS)),
    ("write_reg_string, key of 1,000 values", "BM_WriteRegString",
     "BM_Floor_AtomicWrite/registry", None),
    ("write_server_config", "BM_WriteServerConfig", "BM_Floor_AtomicWrite/server.cfg", None),
    ("admin command write (admcmd.acf)", "BM_WriteAdminCommand",
     "BM_Floor_AtomicWrite/admcmd.acf", None),
]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run_benchmarks(program, repetitions):
    result = subprocess.run(
        [str(program), f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    medians = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        scale = TO_MS[entry["time_unit"]]
        medians[entry["run_name"]] = (entry["real_time"] * scale, entry["cpu_time"] * scale)
    return medians


def verdict(target, figure, time_ratio, cpu_ratio):
    if target is None:
        return ""
    kind, bound = target
    if kind == "ratio":
        # Processor time is the steadier of the two on a shared machine.
        return f"{'met' if cpu_ratio <= bound else 'MISSED'} (cpu ratio <= {bound})"
    return f"{'met' if figure <= bound else 'MISSED'} (time <= {bound:g} ms)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin-dir", default=str(ROOT / "build-bench" / "bin"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--startup", action="store_true")
    args = parser.parse_args()
    bin_dir = Path(args.bin_dir)

    medians = {}
    for program in ("bench_mode_list", "bench_stores"):
        medians.update(run_benchmarks(bin_dir / program, args.repetitions))

    print(f"Medians of {args.repetitions} repetitions; times in ms.\n")
    print("| operation | time | cpu | floor time | floor cpu | ratio (time) | ratio (cpu) | target |")
    print("|---|---:|---:|---:|---:|---:|---:|---|")
    for what, name, floor, target in COMPARISONS:
        if name not in medians or floor not in medians:
            sys.exit(f"missing benchmark result: {name if name not in medians else floor}")
        (time_ms, cpu_ms), (floor_time, floor_cpu) = medians[name], medians[floor]
        time_ratio, cpu_ratio = time_ms / floor_time, cpu_ms / floor_cpu
        print(f"| {what} | {time_ms:.3f} | {cpu_ms:.3f} | {floor_time:.3f} | {floor_cpu:.3f} "
              f"| {time_ratio:.2f} | {cpu_ratio:.2f} | "
              f"{verdict(target, time_ms, time_ratio, cpu_ratio)} |")
    sys.stdout.flush()

    if args.startup:
        print()
        subprocess.run(["/usr/bin/python3", str(ROOT / "bench" / "startup" / "measure_startup.py"),
                        "--bin-dir", str(bin_dir)], check=True)


if __name__ == "__main__":
    main()
