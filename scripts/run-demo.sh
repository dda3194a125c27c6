#!/usr/bin/env bash
# The main job: installs what is missing, builds the Linux build, and runs the
# substitute panel host on each gauge's built-in scenario, printing what the
# gauge shows at each step.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/bootstrap.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$(nproc)" >/dev/null

host=build/linux/bin/panel-host
modules=build/linux/modules
for scenario in wind/scenario.phs navigator/scenario.phs; do
  [[ -f "$scenario" ]] || continue
  echo "=== $scenario"
  "$host" --module-path "$modules" "$scenario"
  echo
done
