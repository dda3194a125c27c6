#!/usr/bin/env bash
# Makes the Wine prefix of the Windows test stage ready: created once with
# wineboot, reused while it is valid, with Wine's null graphics driver so the
# tests run without an X server. Stops the wineserver afterwards, because the
# graphics driver is fixed for the life of a wineserver.
# usage: prepare-prefix.sh PREFIX
set -euo pipefail
prefix=${1:?usage: prepare-prefix.sh PREFIX}

if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "wine-stage: Wine is needed for the Windows test stage but 'wine' is not on PATH;" \
       "install Debian's wine and wine32:i386 (scripts/bootstrap.sh does)" >&2
  exit 1
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-environment.sh" "$prefix"

stamp="$prefix/.gauge-test-prefix"
if [[ ! -f "$stamp" || ! -f "$prefix/system.reg" ]]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  echo "wine-stage: creating the Wine prefix $prefix"
  if ! wineboot -i >"$prefix.log" 2>&1; then
    echo "wine-stage: wineboot failed; see $prefix.log" >&2
    exit 1
  fi
  wineserver -w
  touch "$stamp"
fi
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || {
  echo "wine-stage: cannot set Wine's graphics driver to null in $prefix" >&2
  exit 1
}
wineserver -k 2>/dev/null || true
echo "wine-stage: prefix $prefix ready"
