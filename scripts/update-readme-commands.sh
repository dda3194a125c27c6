#!/usr/bin/env bash
# Rewrites the README's tables made from the host's own tables, from a built
# panel-host (default build/linux/bin/panel-host): the script commands (the
# command table) and the simulation variables each gauge reads (the variable
# table).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
host=${1:-$top/build/linux/bin/panel-host}
table=$(mktemp)
updated=$(mktemp)
trap 'rm -f "$table" "$updated"' EXIT
# replace OPTION BEGIN END: the README's lines between the marker lines
# BEGIN and END become what panel-host OPTION prints.
replace() {
  "$host" "$1" >"$table"
  awk -v table="$table" -v begin="$2" -v end="$3" '
    index($0, begin) == 1 { print; while ((getline line < table) > 0) print line; skip = 1; next }
    index($0, end) == 1 { skip = 0 }
    !skip { print }
  ' "$top/README.md" >"$updated"
  cp "$updated" "$top/README.md"
}
replace --commands-markdown "<!-- script commands: made by panel-host --commands-markdown -->" \
  "<!-- end of script commands -->"
replace --variables-markdown "<!-- simulation variables: made by panel-host --variables-markdown -->" \
  "<!-- end of simulation variables -->"
