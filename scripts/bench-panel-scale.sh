#!/bin/sh
# What a gauge costs in a panel configuration of many gauges against a panel
# of one: panel-host --panel reads a panel.cfg of COUNT copies of the gauge
# (one window, ten to a row), loads, places and starts them and runs UPDATES
# updates of every gauge. Counted by callgrind over the whole process (the
# same on a busy machine as on an idle one), less a run of a panel with no
# gauge, per gauge; the ratio is the big panel's cost per gauge over the
# small one's, which must stay near 1.
# The modules run from a copy in a temporary folder: the radio writes its
# settings file beside its module.
# usage: scripts/bench-panel-scale.sh [BUILD_DIR] [COUNT] [UPDATES] [GAUGE...]
#   BUILD_DIR  a Linux build folder (default build/linux)
#   COUNT      gauges in the big panel (default 100)
#   UPDATES    updates of every gauge after the load (default 10)
#   GAUGE      module!gauge (default ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE wayfix!wayfix radio!tunebox)
set -eu

build=${1:-build/linux}
count=${2:-100}
updates=${3:-10}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 'ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE' 'wayfix!wayfix' 'radio!tunebox'

host="$build/bin/panel-host"
[ -x "$host" ] || { echo "bench-panel-scale: no $host; build it first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "bench-panel-scale: valgrind is not installed" >&2; exit 2; }
[ "$count" -gt 1 ] 2>/dev/null || { echo "bench-panel-scale: COUNT must be a number above 1" >&2; exit 2; }
[ "$updates" -ge 0 ] 2>/dev/null || { echo "bench-panel-scale: UPDATES must be a number" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/modules" "$work/modules"

# A panel configuration of N copies of GAUGE in one window.
panel() {
    {
        echo "[Window00]"
        echo "size_mm=4000,4000"
        n=0
        while [ "$n" -lt "$1" ]; do
            printf 'gauge%02d=%s, %d, %d\n' "$n" "$2" $(( (n % 10) * 400 )) $(( (n / 10) * 400 ))
            n=$((n + 1))
        done
    } >"$work/panel.cfg"
}

# Instructions callgrind counts in a whole run of the panel made last.
instructions() {
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/out" "$OLDPWD/$host" --panel panel.cfg \
        -m modules --updates "$updates" </dev/null >"$work/log" 2>&1) || { cat "$work/log" >&2; exit 2; }
    sed -n 's/^totals: *//p' "$work/out"
}

panel 0 none
empty=$(instructions)
printf '%-34s %14s %14s %7s\n' gauge 'one, per gauge' "$count, per gauge" ratio
for gauge in "$@"; do
    panel 1 "$gauge"
    one=$(( $(instructions) - empty ))
    panel "$count" "$gauge"
    many=$(( ($(instructions) - empty) / count ))
    awk -v g="$gauge" -v o="$one" -v m="$many" 'BEGIN { printf "%-34s %14d %14d %7.2f\n", g, o, m, m / o }'
done
