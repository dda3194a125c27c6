#!/bin/sh
# Times panel-host as a whole process loading a gauge, starting it and
# running its first update (`panel-host -e 'load G; start; update'`), per
# gauge, with hyperfine (Debian's hyperfine) or, without it, a loop timed
# with date. The modules run from a copy in a temporary folder: the radio
# writes its settings file beside its module. The runs start in that folder,
# so a preset the radio looks for as a relative name is looked for there, not
# in whatever folder the script was started from. hyperfine starts the program
# without a shell (-N), so the figure is the program's own.
# usage: scripts/bench-load-time.sh [BUILD_DIR] [RUNS] [GAUGE...]
#   BUILD_DIR  a Linux build folder (default build/linux)
#   RUNS       runs per gauge (default 50)
#   GAUGE      modules to load (default ZOLV_WIND_GAUGE wayfix radio)
set -eu

build=${1:-build/linux}
runs=${2:-50}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- ZOLV_WIND_GAUGE wayfix radio

host=$(cd "$(dirname "$build/bin/panel-host")" 2>/dev/null && pwd)/panel-host
[ -x "$host" ] || { echo "bench-load-time: no $host; build first" >&2; exit 2; }
[ "$runs" -gt 0 ] 2>/dev/null || { echo "bench-load-time: RUNS must be a positive number" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/modules"
for gauge in "$@"; do
    cp -r "$build/modules/$gauge.so" "$build/modules/$gauge.res" "$work/modules/" 2>/dev/null ||
        { echo "bench-load-time: no module $gauge in $build/modules" >&2; exit 2; }
done

cd "$work"
printf '%-20s %10s %10s %10s %6s\n' gauge 'mean (ms)' 'sd (ms)' 'min (ms)' runs
for gauge in "$@"; do
    commands="load $gauge; start; update"
    "$host" -m "$work/modules" -e "$commands" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 2; }
    if command -v hyperfine >/dev/null; then
        hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
            "$host -m $work/modules -e '$commands'" >/dev/null
        # command,mean,stddev,median,user,system,min,max (seconds)
        awk -F, -v g="$gauge" -v n="$runs" 'NR == 2 { printf "%-20s %10.2f %10.2f %10.2f %6d\n", g, $2 * 1000, $3 * 1000, $7 * 1000, n }' \
            "$work/times.csv"
    else
        : >"$work/times"
        i=0
        while [ $i -lt "$runs" ]; do
            start=$(date +%s%N)
            "$host" -m "$work/modules" -e "$commands" >/dev/null 2>&1
            end=$(date +%s%N)
            echo $(( end - start )) >>"$work/times"
            i=$(( i + 1 ))
        done
        awk -v g="$gauge" '{ s += $1; q += $1 * $1; if (NR == 1 || $1 < m) m = $1 }
            END { mean = s / NR; sd = sqrt(q / NR - mean * mean);
                  printf "%-20s %10.2f %10.2f %10.2f %6d\n", g, mean / 1e6, sd / 1e6, m / 1e6, NR }' "$work/times"
    fi
done
