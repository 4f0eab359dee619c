#!/usr/bin/env bash
# Installs everything the build and all the tests need on Debian 12.
# Run as root. Idempotent: packages already installed are left alone, and
# `apt-get update` runs only when something is missing. Quiet on success.
set -euo pipefail

packages=(
    # build
    build-essential cmake g++ qt6-base-dev qt6-base-dev-tools libgl-dev
    # unit tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # file tests: the writer's calls traced, access-control lists set and read
    strace acl
    # sanitizers, libFuzzer, formatting
    clang libclang-rt-14-dev clang-format
    # window tests: X server, window manager, tray host, input and screenshots
    xvfb xauth xdotool x11-xkb-utils openbox trayer x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra
    # Qt's X11 platform plugin
    qt6-qpa-plugins
    # accessibility bus and its Python client, private session bus
    at-spi2-core python3 python3-pyatspi dbus dbus-x11
    # Qt's own texts in Russian (file dialog, standard buttons, command-line help)
    qt6-translations-l10n
    # the platform headers checked beside <windows.h>
    g++-mingw-w64-x86-64
    # the Debian package and its checks
    dpkg-dev lintian desktop-file-utils appstream
    # the server's Windows build: the Windows stand-in is cross-built and run through Wine,
    # which needs a locale of the Cyrillic code page
    g++-mingw-w64-x86-64 wine wine64 locales
)

# Wine gives a Windows program the ANSI code page of the locale it runs under; the mode
# manager runs the server under ru_RU.UTF-8 (windows-1251), which must be generated.
ensure_cyrillic_locale() {
    if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
        return 0
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "install-deps.sh: must run as root to generate the ru_RU.UTF-8 locale" >&2
        exit 1
    fi
    localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    ensure_cyrillic_locale
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps.sh: must run as root to install: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -q && apt-get install -y -q "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: failed to install: ${missing[*]}" >&2
    exit 1
fi
ensure_cyrillic_locale
