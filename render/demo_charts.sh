#!/usr/bin/env bash
# Draws the chart of every chart dialog of the demo as SVG: the command through `kestgagv
# render`, the Vega-Lite JSON through vega-lite's vl2svg. Usage: demo_charts.sh KESTGAGV OUTDIR
set -euo pipefail
kestgagv=$1
out=$2
vl2svg="$(dirname "$0")/vega/node_modules/.bin/vl2svg"
mkdir -p "$out"
"$kestgagv" demo 2>/dev/null | while IFS= read -r line; do
  name=${line%%: *}
  command=${line#*: }
  case "$command" in IGRAPH*) ;; *) continue ;; esac
  printf '%s\n' "$command" | "$kestgagv" render - -o "$out/$name.vl.json" 2>"$out/$name.notes"
  "$vl2svg" "$out/$name.vl.json" >"$out/$name.svg"
done
echo "the demo's charts: $out/*.svg"
