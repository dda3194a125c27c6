#!/bin/sh
# Prints the machine instructions each case of the benches (panel-bench, the
# host's, and radio-bench, the radio's) spends on one iteration, counted by
# callgrind (the same on a busy machine as on an idle one): a run of N
# iterations less a run of 0, over N. Only the iterations are counted
# (callgrind collects inside panel_bench_iteration alone, the function both
# benches run an iteration in), not the set-up or the clearing up between
# iterations. Then, per gauge, the host's update over the direct calls of the
# same update.
# usage: scripts/bench-instructions.sh [BUILD_DIR] [N] [CASE_PATTERN]
#   BUILD_DIR     a Linux build folder (default build/linux)
#   N             iterations per case (default 20)
#   CASE_PATTERN  grep pattern choosing cases of the benches' --list (default all)
set -eu

build=${1:-build/linux}
iterations=${2:-20}
pattern=${3:-.}

benches="panel-bench radio-bench"
for bench in $benches; do
    [ -x "$build/bin/$bench" ] ||
        { echo "bench-instructions: no $build/bin/$bench; build it first (needs libbenchmark-dev:i386)" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "bench-instructions: valgrind is not installed" >&2; exit 2; }
[ "$iterations" -gt 0 ] 2>/dev/null || { echo "bench-instructions: N must be a positive number" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted in COUNT iterations of CASE of BENCH.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect=panel_bench_iteration \
        --collect-atstart=no "$build/bin/$1" --count "$2" "$3" </dev/null >"$work/log" 2>&1 ||
        { cat "$work/log" >&2; exit 2; }
    sed -n 's/^totals: *//p' "$work/out"
}

# The bench and case of each case chosen, a line each.
: >"$work/chosen"
for bench in $benches; do
    "$build/bin/$bench" --list | grep -e "$pattern" | sed "s|^|$bench |" >>"$work/chosen" || true
done
[ -s "$work/chosen" ] || { echo "bench-instructions: no case matches $pattern" >&2; exit 2; }
printf '%-34s %16s\n' case instructions/iteration
while read -r bench case; do
    base=$(instructions "$bench" "$case" 0)
    run=$(instructions "$bench" "$case" "$iterations")
    per=$(( (run - base) / iterations ))
    printf '%-34s %16d\n' "$case" "$per"
    echo "$case $per" >>"$work/table"
done <"$work/chosen"

# host/direct per gauge, where both were counted.
ratios=$(awk '
    $1 ~ /^update\/direct\// && split($1, p, "/") == 3 { direct[p[3]] = $2 }
    $1 ~ /^update\/host\//   && split($1, p, "/") == 3 { host[p[3]] = $2; order[++n] = p[3] }
    END { for (i = 1; i <= n; ++i) { g = order[i]; if (g in direct && direct[g] > 0)
              printf "%-34s %16.2f\n", g, host[g] / direct[g] } }' "$work/table")
if [ -n "$ratios" ]; then
    echo
    printf '%-34s %16s\n' gauge host/direct
    echo "$ratios"
fi
