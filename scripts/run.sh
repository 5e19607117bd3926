#!/usr/bin/env bash
# Sets up, builds and starts tazle; arguments go to tazle (default: both panels on the current directory).
# Says what it does at each step: the first set-up and build take from 10 seconds to a minute.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
say() { printf 'run.sh: %s\n' "$*" >&2; }

say "checking the Debian packages the project needs (.ci/packages.txt)"
"$here/scripts/setup.sh"

say "configuring the build in $here/build"
if ! log="$(cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAZLE_TESTS=OFF \
              -DTAZLE_BENCH=OFF 2>&1)"; then
  printf '%s\n' "$log" >&2
  say "configuring failed"
  exit 1
fi

say "building tazle, its modules and the archiver stand-ins"
if ! cmake --build "$here/build" -j "$(nproc)"; then
  say "the build failed"
  exit 1
fi

say "starting tazle"
exec "$here/build/bin/tazle" "$@"
