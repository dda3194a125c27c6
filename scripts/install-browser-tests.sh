#!/usr/bin/env bash
# Installs the node packages of the browser tests (tests/browser, pinned by
# its package-lock.json) with `npm ci` when node_modules is missing or older
# than the lock file. Installs Debian's nodejs and npm first when npm is
# missing. The tests drive Debian's Chromium (scripts/debian-packages.txt);
# no browser is downloaded.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests="$top/tests/browser"

if ! command -v npm >/dev/null 2>&1; then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-browser-tests: npm is missing and this is not a Debian system" >&2
    exit 1
  fi
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "install-browser-tests: npm is missing and installing it needs root" >&2
      exit 1
    fi
  fi
  echo "install-browser-tests: installing nodejs npm"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends nodejs npm
fi

# npm ci writes node_modules/.package-lock.json: it is there and not older
# than the lock file when the installed packages are the pinned ones.
installed="$tests/node_modules/.package-lock.json"
if [[ -f "$installed" && ! "$tests/package-lock.json" -nt "$installed" ]]; then
  exit 0
fi
echo "install-browser-tests: npm ci in tests/browser"
# No browser download: playwright-core fetches none, and this keeps it so.
(cd "$tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
