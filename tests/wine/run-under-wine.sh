#!/usr/bin/env bash
# Runs a Windows program of the test stage under Wine in the stage's prefix.
# usage: run-under-wine.sh PREFIX PROGRAM.exe ARGUMENTS...
set -euo pipefail
prefix=${1:?usage: run-under-wine.sh PREFIX PROGRAM ARGUMENTS...}
shift
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-stage: Wine is needed to run $1 but 'wine' is not on PATH" >&2
  exit 1
fi
if [[ ! -f "$prefix/.gauge-test-prefix" ]]; then
  echo "wine-stage: the Wine prefix $prefix is not prepared (the wine.prefix test does that)" >&2
  exit 1
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-environment.sh" "$prefix"
exec wine "$@"
