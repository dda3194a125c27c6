#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds (32-bit
# Linux with the simulated Windows layer, and the i686 Windows cross build of
# the shipped modules) and runs every test of each.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/bootstrap.sh
scripts/install-browser-tests.sh ||
  echo "run-tests: the browser tests' packages are not installed; CTest skips those tests" >&2
jobs=$(nproc)
status=0
for preset in linux windows; do
  echo "=== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" || status=1
done

# Fuzzing of the bitmap decoder and the script language, briefly: 20 s a
# target (scripts/run-fuzzers.sh runs them longer).
echo "=== fuzz targets"
scripts/run-fuzzers.sh 20 || status=1
exit $status
