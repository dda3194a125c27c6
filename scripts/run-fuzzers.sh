#!/usr/bin/env bash
# Fuzzes the host's bitmap decoder and its script language (the runner, and
# the words and values of a line), and the radio's settings file as it reads
# it through the simulated C runtime's text mode (radio/tests
# settings_text_fuzz.cpp), and the simulated loader's resource pack
# (platform/fuzz): builds the fuzz targets of host/fuzz, radio and platform in the
# linux-fuzz preset (clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, 32-bit) and runs each for
# a bounded time on a corpus kept in the build folder, seeded from the tree.
#
#   scripts/run-fuzzers.sh [SECONDS]    # each target runs SECONDS (default 60)
#
# FUZZ_BUILD_DIR names another build folder (default build/fuzz). Prints each
# target's executions and findings; exits 1 when a target found a crash, a
# hang or a leak, whose input is kept in the build folder's findings/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -lt 1 ]]; then
  echo "usage: scripts/run-fuzzers.sh [SECONDS]" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-$top/build/fuzz}

scripts/bootstrap.sh
cmake --preset linux-fuzz -B "$build" >/dev/null
cmake --build "$build" --target bitmap_fuzz script_fuzz script_words_fuzz settings_text_fuzz resource_pack_fuzz -j"$(nproc)" >/dev/null

corpus=$build/corpus
findings=$build/findings
mkdir -p "$corpus/bitmap" "$corpus/script" "$corpus/script_words" "$corpus/settings_text" "$corpus/resource_pack" "$findings"
cp -n host/fuzz/seeds/bitmap/* "$corpus/bitmap/"
cp -n radio/tests/settings_text_seeds/* "$corpus/settings_text/"
cp -n platform/fuzz/seeds/resource_pack/* "$corpus/resource_pack/"
for folder in host wind navigator radio tests; do
  [[ -d "$folder" ]] || continue
  find "$folder" -name '*.phs' -type f | while read -r script; do
    name=$(echo "$script" | tr '/' '_')
    cp -n "$script" "$corpus/script/$name"
    cp -n "$script" "$corpus/script_words/$name"
  done
done

passed=0
failed=0
fuzz() {
  local target=$1 max_len=$2
  shift 2
  local log=$build/fuzz/$target.log
  local ok=1 before
  before=$(find "$findings" -name "$target-*" | wc -l)
  echo "=== $target: $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
       -artifact_prefix="$findings/$target-" "$@" "$corpus/${target%_fuzz}" >"$log" 2>&1; then
    ok=0
  fi
  local runs corpus_size
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus_size=$(find "$corpus/${target%_fuzz}" -type f | wc -l)
  local found=$(( $(find "$findings" -name "$target-*" | wc -l) - before ))
  echo "$target: ${runs:-0} executions, corpus of $corpus_size inputs, $found new findings"
  if [[ $found -gt 0 ]] || ! grep -q '^Done ' "$log"; then
    ok=0
  fi
  if [[ $ok -eq 1 ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 || true
    echo "(the whole log: $log)"
  fi
}
fuzz bitmap_fuzz 4096 -dict=host/fuzz/bitmap.dict
fuzz script_fuzz 2048 -dict=host/fuzz/script.dict
fuzz script_words_fuzz 256 -dict=host/fuzz/script.dict
fuzz settings_text_fuzz 16384
fuzz resource_pack_fuzz 4096
echo "fuzzers: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
