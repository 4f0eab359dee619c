#!/usr/bin/env bash
# Lays out a ready game server folder for corvanel: the program beside mode.txt,
# description.ini, a gamemodes folder with small sample modes, and the stand-in server
# as samp03svr (the server's Linux build, which corvanel runs natively). Data files that already exist are kept (they are the user's now);
# the programs are refreshed from the build.
# Usage: make-demo-folder.sh DEST BIN_DIR
set -euo pipefail
dest=$1
bin=$2

mkdir -p "$dest/gamemodes"
install -m 0755 "$bin/corvanel" "$dest/corvanel"
install -m 0755 "$bin/samp-server.exe" "$dest/samp03svr"
# An older demo folder had the stand-in as samp-server.exe, which would win over samp03svr.
if cmp -s "$bin/samp-server.exe" "$dest/samp-server.exe"; then
    rm -f "$dest/samp-server.exe"
fi

# Text files of the server folder are windows-1251 with CR LF line ends.
to_ansi() { iconv -f UTF-8 -t WINDOWS-1251; }

modes=(arena_dm city_race free_roam capture_flag)
if [[ ! -e "$dest/mode.txt" ]]; then
    { printf 'Список модов\r\n'; printf '%s\r\n' "${modes[@]}"; } | to_ansi >"$dest/mode.txt"
fi
if [[ ! -e "$dest/description.ini" ]]; then
    printf '%s\r\n' \
        '[arena_dm]' 'desc=Бой насмерть на закрытой арене' \
        '[city_race]' 'desc=Гонки по улицам города' \
        '[free_roam]' 'desc=Свободная игра без правил' \
        '[capture_flag]' 'desc=Захват флага, две команды' | to_ansi >"$dest/description.ini"
fi
for mode in "${modes[@]}"; do
    # A few bytes standing in for a compiled mode; the stand-in server never runs them.
    [[ -e "$dest/gamemodes/$mode.amx" ]] || printf 'AMX sample mode %s\n' "$mode" >"$dest/gamemodes/$mode.amx"
done
# Who the stand-in server reports online through the query protocol (id, name, score, ping).
if [[ ! -e "$dest/players.txt" ]]; then
    printf '%s\r\n' '0 Вася 12 35' '3 Петя 7 60' '12 Sergey_K 25 48' | to_ansi >"$dest/players.txt"
fi
