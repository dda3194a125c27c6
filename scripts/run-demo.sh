#!/usr/bin/env bash
# The main job: installs what is missing, builds the Linux build, and runs the
# substitute panel host on each gauge's built-in scenario, printing what the
# gauge shows at each step and drawing a picture of it at each step, with a
# contact sheet per gauge, into build/pictures.
#   scripts/run-demo.sh --serve [--port N]   the same build, then the live bench
#                                            in the browser (panel-host serve)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/bootstrap.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$(nproc)" >/dev/null

host=build/linux/bin/panel-host
modules=build/linux/modules
if [[ "${1:-}" == "--serve" ]]; then
  shift
  exec "$host" serve --module-path "$modules" "$@"
fi
pictures=build/pictures
rm -rf "$pictures"
scenarios=()
for scenario in wind/scenario.phs navigator/scenario.phs radio/scenario.phs; do
  [[ -f "$scenario" ]] && scenarios+=("$scenario")
done
"$host" --module-path "$modules" --pictures "$pictures" "${scenarios[@]}"
echo
echo "Pictures of every step, and a contact sheet per gauge, are in $top/$pictures:"
ls "$pictures"/*contact-sheet.png
