#!/usr/bin/env bash
# run-browser-test.sh PANEL_HOST MODULE_DIR TEST_FILE...
#
# Runs browser test files with node's test runner against a build's
# panel-host, or exits 77 (skipped) naming what is missing: node, the
# installed playwright-core (scripts/install-browser-tests.sh) or Debian's
# Chromium.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
panel_host=$1 module_dir=$2
shift 2

missing=()
command -v node >/dev/null 2>&1 || missing+=("node")
[[ -f "$here/node_modules/playwright-core/package.json" ]] ||
  missing+=("$here/node_modules (run scripts/install-browser-tests.sh)")
[[ -x "${CHROMIUM:-/usr/bin/chromium}" ]] || missing+=("${CHROMIUM:-/usr/bin/chromium}")
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "browser tests skipped, missing: ${missing[*]}"
  exit 77
fi

cd "$here"
PANEL_HOST=$panel_host PANEL_MODULES=$module_dir exec node --test "$@"
