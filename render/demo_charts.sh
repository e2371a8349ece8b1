#!/usr/bin/env bash
# Draws the chart of every chart and map dialog of the demo as SVG: the command through
# `kestgagv render`, the Vega-Lite JSON through vega-lite's vl2svg. A map that cannot be drawn
# yet is skipped with its reason. Usage: demo_charts.sh KESTGAGV OUTDIR
set -euo pipefail
kestgagv=$1
out=$2
vl2svg="$(dirname "$0")/vega/node_modules/.bin/vl2svg"
mkdir -p "$out"
"$kestgagv" demo 2>/dev/null | while IFS= read -r line; do
  name=${line%%: *}
  command=${line#*: }
  case "$command" in IGRAPH* | MAPS*) ;; *) continue ;; esac
  if ! printf '%s\n' "$command" | "$kestgagv" render - -o "$out/$name.vl.json" 2>"$out/$name.notes"; then
    echo "$name: not drawn: $(head -1 "$out/$name.notes")"
    continue
  fi
  "$vl2svg" "$out/$name.vl.json" >"$out/$name.svg"
done
echo "the demo's charts: $out/*.svg"
