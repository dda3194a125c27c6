#!/bin/sh
# Prints the machine instructions panel-host spends on one gauge update, per
# gauge, counted by callgrind: a run that starts the gauge and runs N updates,
# less a run that only starts it, over N.
# usage: scripts/update-cost.sh [BUILD_DIR] [UPDATES] [GAUGE...]
#   BUILD_DIR  a Linux build folder (default build/linux)
#   UPDATES    updates to run (default 1000)
#   GAUGE      modules to load (default ZOLV_WIND_GAUGE wayfix radio)
set -eu

build=${1:-build/linux}
updates=${2:-1000}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- ZOLV_WIND_GAUGE wayfix radio

host="$build/bin/panel-host"
modules="$build/modules"
[ -x "$host" ] || { echo "update-cost: no $host; build first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "update-cost: valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted for panel-host running COMMANDS.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$host" -m "$modules" -e "$1" \
        >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 2; }
    sed -n 's/^summary: *//p' "$work/out"
}

printf '%-20s %14s\n' gauge instructions/update
for gauge in "$@"; do
    base=$(instructions "load $gauge; start")
    run=$(instructions "load $gauge; start; update $updates")
    printf '%-20s %14d\n' "$gauge" $(( (run - base) / updates ))
done
