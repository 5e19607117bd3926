#!/usr/bin/env bash
# Sets up, builds and starts tazle; arguments go to tazle (default: both panels on the current directory).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAZLE_TESTS=OFF -DTAZLE_BENCH=OFF >/dev/null
cmake --build "$here/build" -j "$(nproc)" >/dev/null
exec "$here/build/bin/tazle" "$@"
