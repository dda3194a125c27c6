#!/usr/bin/env bash
# Rewrites the README's table of script commands from the command table of a
# built panel-host (default build/linux/bin/panel-host).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
host=${1:-$top/build/linux/bin/panel-host}
table=$(mktemp)
updated=$(mktemp)
trap 'rm -f "$table" "$updated"' EXIT
"$host" --commands-markdown >"$table"
awk -v table="$table" '
  index($0, "<!-- script commands: made by panel-host --commands-markdown -->") == 1 {
    print; while ((getline line < table) > 0) print line; skip = 1; next
  }
  index($0, "<!-- end of script commands -->") == 1 { skip = 0 }
  !skip { print }
' "$top/README.md" >"$updated"
cp "$updated" "$top/README.md"
