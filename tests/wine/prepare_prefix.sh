#!/usr/bin/env bash
# Prepares the Wine prefix the Wine tests share, once per build folder: its first start
# takes most of a minute, every later one a second or two.
# Usage: prepare_prefix.sh PREFIX
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all
# Without Mono and Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ -f "$prefix/.prepared" && -f "$prefix/system.reg" ]]; then
    exit 0
fi
rm -rf "$prefix"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait
if [[ ! -f "$prefix/system.reg" ]]; then
    echo "prepare_prefix.sh: wineboot did not create $prefix" >&2
    exit 1
fi
touch "$prefix/.prepared"
