#!/bin/sh
# What the live bench (panel-host serve) costs in CPU, as a whole process
# with one page subscribed to its event stream (curl reading /api/events):
#   idle   the share of a core it uses over SECONDS with nothing changing
#   pages  32 pages subscribed, the heading changed 18 times a second:
#          the share of a core the server uses
#   wind   (a server ticking 1000 times a second) the heading set REQUESTS
#          times as fast as one kept-alive connection allows, a degree more
#          each time: the frames of the wind gauge the page got, and the CPU
#          the server spent per frame, requests and other gauges' ticks
#          included
# CPU is read from /proc/PID/stat (user and system time, in clock ticks).
# usage: scripts/bench-serve-cpu.sh [BUILD_DIR] [SECONDS] [REQUESTS]
set -eu

build=${1:-build/linux}
seconds=${2:-10}
requests=${3:-3000}
host="$build/bin/panel-host"
[ -x "$host" ] || { echo "bench-serve-cpu: no $host; build it first" >&2; exit 2; }
command -v curl >/dev/null || { echo "bench-serve-cpu: curl is not installed" >&2; exit 2; }

work=$(mktemp -d)
server=""
page=""
cleanup() {
    [ -n "$page" ] && kill "$page" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$host" serve --port 0 >"$work/out" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q "serving on" "$work/out" && break
    sleep 0.1
done
url=$(sed -n 's/^serving on \(http[^ ]*\)\/$/\1/p' "$work/out")
[ -n "$url" ] || { cat "$work/out" >&2; exit 2; }
curl -sN "$url/api/events" >"$work/events" &
page=$!

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server/stat"; }
now_ns() { date +%s%N; }
wind_frames() { grep -c '^data: {"gauge":"wind","seq"' "$work/events" || true; }

sleep 2  # the first frames and the page's connection settled
before=$(cpu_ticks)
start=$(now_ns)
sleep "$seconds"
spent=$(( $(cpu_ticks) - before ))
wall=$(( $(now_ns) - start ))
awk -v t="$spent" -v hz="$ticks" -v w="$wall" \
    'BEGIN { printf "idle: %.2f %% of a core over %.1f s\n", 100 * t / hz / (w / 1e9), w / 1e9 }'

# Then 32 pages, the heading changed 18 times a second (the panel's rate).
for _ in $(seq 31); do
    curl -sN "$url/api/events" >/dev/null &
    pages="${pages:-} $!"
done
sleep 2
frames_before=$(wind_frames)
before=$(cpu_ticks)
start=$(now_ns)
n=0
while [ "$n" -lt $((seconds * 18)) ]; do
    curl -s -o /dev/null -H "Content-Type: application/json" -d "{\"heading\":$((n % 360))}" "$url/api/variables" &
    sleep 0.0555
    n=$((n + 1))
done
sleep 0.2
spent=$(( $(cpu_ticks) - before ))
wall=$(( $(now_ns) - start ))
frames=$(( $(wind_frames) - frames_before ))
kill $pages 2>/dev/null || true
awk -v t="$spent" -v hz="$ticks" -v w="$wall" -v f="$frames" \
    'BEGIN { printf "32 pages: %d wind frames a page in %.1f s (%.1f a second), %.1f %% of a core\n",
             f, w / 1e9, f / (w / 1e9), 100 * t / hz / (w / 1e9) }'

# Then the heading set REQUESTS times on one kept-alive connection, as fast
# as it allows, a degree more each time, with the panel ticking at 1000 a
# second so that nearly every heading is drawn before the next comes.
"$host" serve --port 0 --rate 1000 >"$work/out" 2>&1 &
fast=$!
for _ in $(seq 100); do
    grep -q "serving on" "$work/out" && break
    sleep 0.1
done
kill "$page" "$server" 2>/dev/null || true
server=$fast
url=$(sed -n 's/^serving on \(http[^ ]*\)\/$/\1/p' "$work/out")
: >"$work/events"
curl -sN "$url/api/events" >"$work/events" &
page=$!
: >"$work/requests"
n=0
while [ "$n" -lt "$requests" ]; do
    [ "$n" -gt 0 ] && echo next >>"$work/requests"
    printf 'url = "%s/api/variables"\nheader = "Content-Type: application/json"\ndata = "{\\"heading\\":%d}"\noutput = "/dev/null"\n' \
        "$url" $(( n % 360 )) >>"$work/requests"
    n=$((n + 1))
done
sleep 2
frames_before=$(wind_frames)
before=$(cpu_ticks)
start=$(now_ns)
curl -s -K "$work/requests"
sleep 0.2  # the last frames out
spent=$(( $(cpu_ticks) - before ))
wall=$(( $(now_ns) - start ))
frames=$(( $(wind_frames) - frames_before ))
awk -v t="$spent" -v hz="$ticks" -v w="$wall" -v f="$frames" -v r="$requests" \
    'BEGIN { printf "wind: %d headings, %d frames in %.2f s (%.0f frames/s), %.0f %% of a core, %.2f ms of CPU per frame\n",
             r, f, w / 1e9, f / (w / 1e9), 100 * t / hz / (w / 1e9), (f > 0 ? 1000 * t / hz / f : 0) }'
