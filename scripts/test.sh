#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest. Then the same
# tests again in a second build under AddressSanitizer and UndefinedBehaviorSanitizer, and every
# fuzz target for a bounded time. Any test failure, sanitizer report or fuzz crash fails the
# script. It ends by repeating CTest's summary of the main run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
"$root/scripts/install-deps.sh"

# 0. The whole tree formatted as .clang-format says.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror) || {
    echo "test.sh: files not formatted; run clang-format -i on them" >&2
    exit 1
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Every build here treats warnings as errors (an ordinary build only shows them).

# 1. The ordinary build and every test: the optimised build a packager makes.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCORVANEL_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs" | tee "$logs/main"
echo "main build and tests: ${SECONDS} s"

# 2. Every test again, programs and tests built with ASan and UBSan. Reports go to files, so
# that one from a program a window test started (whose exit status nobody looks at) counts too.
echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S "$root" -B "$root/build-asan" -DCORVANEL_SANITIZE=ON -DCORVANEL_BENCHMARKS=OFF \
    -DCORVANEL_WERROR=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs" >"$logs/asan-build" 2>&1 || {
    tail -50 "$logs/asan-build"
    exit 1
}
reports="$root/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
if ! ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1" \
    UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" >"$logs/asan" 2>&1; then
    cat "$logs/asan" "$reports"/* 2>/dev/null || true
    echo "test.sh: tests failed in the sanitizer build" >&2
    exit 1
fi
if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    echo "test.sh: sanitizer reports in $reports" >&2
    exit 1
fi
echo "sanitizer build: $(grep -E 'tests passed' "$logs/asan") (${SECONDS} s since the start)"

# 3. Each fuzz target for a bounded time, starting from its seeds (fuzz/corpus/<target>) and
# what earlier runs found (build-fuzz/corpus/<target>). A crash leaves its input under
# build-fuzz/crashes: add it to the ordinary tests and to the seeds.
echo "== Fuzzing, ${fuzz_seconds} s per target"
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCORVANEL_FUZZ=ON \
    -DCORVANEL_BENCHMARKS=OFF -DCORVANEL_WERROR=ON >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs" --target fuzz_targets >"$logs/fuzz-build" 2>&1 || {
    tail -50 "$logs/fuzz-build"
    exit 1
}
mkdir -p "$root/build-fuzz/crashes"
for target in fuzz_reg_file fuzz_ini_profile fuzz_mode_list fuzz_player_count \
    fuzz_server_query; do
    corpus="$root/build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    if ! "$root/build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" \
        -artifact_prefix="$root/build-fuzz/crashes/$target-" \
        "$corpus" "$root/fuzz/corpus/$target" >"$logs/$target" 2>&1; then
        tail -60 "$logs/$target"
        echo "test.sh: $target failed; its input is in $root/build-fuzz/crashes" >&2
        exit 1
    fi
    echo "$target: $(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$logs/$target")"
done

echo "fuzzing done (${SECONDS} s since the start)"

# The main run's summary, last.
grep -E 'tests passed|tests failed' "$logs/main"
