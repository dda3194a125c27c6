#!/usr/bin/env bash
# Installs the node packages of the browser tests (host/serve/tests/browser,
# pinned by its package-lock.json) with `npm ci` when node_modules is missing
# or older than the lock file. Installs Debian's nodejs and npm first when npm is
# missing. The tests drive Debian's Chromium (scripts/debian-packages.txt);
# no browser is downloaded.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests="$top/host/serve/tests/browser"

# Debian's nodejs and npm only when there is no npm: a machine may have
# another Node.js (whose packages conflict with Debian's npm).
if ! command -v npm >/dev/null 2>&1; then
  "$top/scripts/bootstrap.sh" nodejs npm
fi

# npm ci writes node_modules/.package-lock.json: it is there and not older
# than the lock file when the installed packages are the pinned ones.
installed="$tests/node_modules/.package-lock.json"
if [[ -f "$installed" && ! "$tests/package-lock.json" -nt "$installed" ]]; then
  exit 0
fi
echo "install-browser-tests: npm ci in host/serve/tests/browser"
# No browser download: playwright-core fetches none, and this keeps it so.
(cd "$tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
