#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt (or the
# packages named as arguments) that are missing, and does nothing when all are
# there. Enables the i386 architecture
# when an ":i386" package needs it and runs apt-get update once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
list="$here/debian-packages.txt"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
if [[ $# -gt 0 ]]; then
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
else
  while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    installed "$package" || missing+=("$package")
  done <"$list"
fi

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: these packages are missing and this is not a Debian system: ${missing[*]}" >&2
  exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "bootstrap: missing packages need root to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "bootstrap: installing ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "bootstrap: enabling the i386 architecture"
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "bootstrap: installed ${missing[*]}"
