#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks it: lintian without
# errors, the Qt 6 libraries among its dependencies and every dependency installable here,
# desktop entries and AppStream metadata valid. Then unpacks it into a fresh root, where the
# window test of the installed programs starts them.
# Usage: check_package.sh BUILD_DIR ROOT_DIR
set -euo pipefail
build=$1
root=$2
out=$build/package

rm -rf "$out" "$root"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(echo "$out"/corvanel_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb"

echo "== lintian"
lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
if grep -q '^E:' "$out/lintian.log"; then
    echo "check_package: lintian reports errors" >&2
    exit 1
fi

echo "== dependencies"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    if ! grep -qw "$library" <<<"$depends"; then
        echo "check_package: $library missing from Depends: $depends" >&2
        exit 1
    fi
done
if grep -qiE 'gtest|googletest|gmock|benchmark' <<<"$depends"; then
    echo "check_package: a test library among the dependencies: $depends" >&2
    exit 1
fi
# Every dependency is a package of this system (the installed root uses the system's).
for dependency in $(tr ',' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/ //g'); do
    if [[ $(dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null) != "install ok installed" ]]; then
        echo "check_package: dependency $dependency is not installed here" >&2
        exit 1
    fi
done

echo "== unpacked into $root"
dpkg-deb --extract "$deb" "$root"
for program in corvanel kestradesk; do
    test -x "$root/usr/bin/$program"
    test -f "$root/usr/share/icons/hicolor/scalable/apps/$program.svg"
    for size in 16 22 24 32 48 64 128 256; do
        test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$program.png"
    done
done
test -f "$root/usr/share/doc/corvanel/copyright"

echo "== desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
if [[ $(desktop-file-validate "$root"/usr/share/applications/*.desktop 2>&1) != "" ]]; then
    echo "check_package: desktop entries are not clean" >&2
    exit 1
fi

echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml
echo "check_package: package built, checked and unpacked"
