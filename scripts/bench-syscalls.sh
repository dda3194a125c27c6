#!/bin/sh
# Counts the system calls of a gauge's start, update and stop: strace -f -c of
# `panel-host -e 'load G; start; update; stop'` less the same of
# `panel-host -e 'load G'`, by call kind, then in all. The modules run from a
# copy in a temporary folder (the radio writes its settings file beside its
# module), and the runs start in that folder; ENTRIES files are made in it
# first, so the count can be compared between an empty working folder and a
# full one. One run goes before the counted ones, so that the settings file
# the first start makes is there, as it is on every start after the first.
# Before each counted run the two folders are given a time a minute back: the
# drives list a folder again and again while it changed less than 2 s ago
# (platform/sim/machine/folder_listings.h), which a working folder that was
# just made here would be and a simulator's folder is not.
# usage: scripts/bench-syscalls.sh [BUILD_DIR] [ENTRIES] [GAUGE] [MOST]
#   BUILD_DIR  a Linux build folder (default build/linux)
#   ENTRIES    files made in the working folder (default 0)
#   GAUGE      the module to load (default radio)
#   MOST       with it, the script fails (status 1) when more calls than this
#              are counted; status 77 when strace cannot trace here
set -eu

build=${1:-build/linux}
entries=${2:-0}
gauge=${3:-radio}
most=${4:-}

host=$(cd "$(dirname "$build/bin/panel-host")" 2>/dev/null && pwd)/panel-host
[ -x "$host" ] || { echo "bench-syscalls: no $host; build first" >&2; exit 2; }
command -v strace >/dev/null || { echo "bench-syscalls: needs strace" >&2; exit 77; }
strace -f -o /dev/null true 2>/dev/null || { echo "bench-syscalls: strace cannot trace here" >&2; exit 77; }
[ "$entries" -ge 0 ] 2>/dev/null || { echo "bench-syscalls: ENTRIES must be a number" >&2; exit 2; }

# The counts and the log go beside the working folder, not in it.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
work=$out/work
bench=bench-syscalls
. "$(dirname "$0")/working-folder.sh"
make_working_folder "$build" "$gauge" "$entries" "$work"

cd "$work"
run="load $gauge; start; update; stop"
"$host" -m "$work/modules" -e "$run" >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 2; }
settle() { touch -d '1 minute ago' "$work" "$work/modules"; }
# A sanitizer build's leak check cannot run under strace (it stops the
# program with an error there): the traced runs go without it.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export ASAN_OPTIONS
settle
strace -f -c -o "$out/whole.txt" "$host" -m "$work/modules" -e "$run" >/dev/null 2>&1
settle
strace -f -c -o "$out/load.txt" "$host" -m "$work/modules" -e "load $gauge" >/dev/null 2>&1

# strace -c's table: the calls in the fourth column (the fifth is the
# errors, when any), the name last.
awk -v g="$gauge" -v n="$entries" -v most="$most" '
    $1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" {
        if (FILENAME ~ /whole/) whole[$NF] += $4; else load[$NF] += $4
        seen[$NF] = 1
    }
    END {
        printf "%s start, update, stop; %d entries in the working folder\n", g, n
        printf "%-20s %8s %8s %8s\n", "call", "whole", "load", "counted"
        for (name in seen) {
            d = whole[name] - load[name]; total += d
            if (d != 0) printf "%-20s %8d %8d %8d\n", name, whole[name], load[name], d
        }
        printf "%-20s %26d\n", "total", total
        if (most != "" && total > most) {
            printf "more than %d calls\n", most
            exit 1
        }
    }' "$out/whole.txt" "$out/load.txt"
