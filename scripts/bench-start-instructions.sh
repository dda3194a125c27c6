#!/bin/sh
# Counts the instructions of a gauge's start, update and stop as a whole
# process, by callgrind: `panel-host -e 'load G; start; update; stop'` less
# `panel-host -e 'load G'`, in a working folder of ENTRIES files beside the
# module and in one of a single file, and their ratio (what the folder's size
# costs). The runs are set up as scripts/bench-syscalls.sh sets them up: the
# modules copied into a temporary working folder, one run before the counted
# ones (so that the settings file the first start makes is there), and the
# folders given a time a minute back before each counted run.
# usage: scripts/bench-start-instructions.sh [BUILD_DIR] [ENTRIES] [GAUGE]
#   BUILD_DIR  a Linux build folder (default build/linux)
#   ENTRIES    files in the large working folder (default 2000)
#   GAUGE      the module to load (default radio)
set -eu

build=${1:-build/linux}
entries=${2:-2000}
gauge=${3:-radio}

host=$(cd "$(dirname "$build/bin/panel-host")" 2>/dev/null && pwd)/panel-host
[ -x "$host" ] || { echo "bench-start-instructions: no $host; build first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "bench-start-instructions: valgrind is not installed" >&2; exit 2; }
[ "$entries" -ge 1 ] 2>/dev/null || { echo "bench-start-instructions: ENTRIES must be a number above 0" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bench=bench-start-instructions
. "$(dirname "$0")/working-folder.sh"

# Instructions callgrind counts in a whole run of COMMANDS in folder WORK.
count() {
    touch -d '1 minute ago' "$1" "$1/modules"
    (cd "$1" && valgrind --tool=callgrind --callgrind-out-file="$out/callgrind" "$host" -m "$1/modules" -e "$2" \
        </dev/null >"$out/log" 2>&1) || { cat "$out/log" >&2; exit 2; }
    sed -n 's/^totals: *//p' "$out/callgrind"
}

# Start, update and stop less the load, in a working folder of N entries.
start_cost() {
    work="$out/work-$1"
    make_working_folder "$build" "$gauge" "$1" "$work"
    run="load $gauge; start; update; stop"
    "$host" -m "$work/modules" -e "$run" >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 2; }
    whole=$(count "$work" "$run")
    load=$(count "$work" "load $gauge")
    echo $(( whole - load ))
}

one=$(start_cost 1)
many=$(start_cost "$entries")
printf '%s start, update and stop, instructions beyond the load\n' "$gauge"
printf '%-26s %14d\n' "working folder of 1 entry" "$one"
awk -v n="$entries" -v one="$one" -v many="$many" \
    'BEGIN { printf "%-26s %14d (%.2fx)\n", "working folder of " n, many, many / one }'
