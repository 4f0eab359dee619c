#!/usr/bin/env bash
# Builds corvanel and starts it from a ready demo server folder (./demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target corvanel kestradesk standin_server
"$root/scripts/make-demo-folder.sh" "$root/demo" "$root/build/bin"
echo "Demo server folder: $root/demo"
exec "$root/demo/corvanel"
