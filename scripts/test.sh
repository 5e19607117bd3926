#!/usr/bin/env bash
# Builds the normal and the sanitizer configuration and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# One layout for the whole tree (.clang-format): a source file that clang-format would change
# fails the run before anything is built.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "test.sh: run clang-format -i on the files above" >&2
    exit 1
  fi
fi
jobs=$(nproc)
for config in normal sanitize; do
  dir=build-ci-$config
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$config" = sanitize ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DTAZLE_SANITIZE=ON)
  cmake -S . -B "$dir" -G Ninja "${flags[@]}"
  cmake --build "$dir" -j "$jobs"
  # Leak detection on, also in the programs the tests start: a leak fails its test.
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
