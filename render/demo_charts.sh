#!/usr/bin/env bash
# Draws the chart of every chart and map dialog of the demo as SVG and PNG, each in one
# `kestgagv render -o`. A chart that cannot be drawn is skipped with its reason.
# Usage: demo_charts.sh KESTGAGV OUTDIR
set -euo pipefail
kestgagv=$1
out=$2
mkdir -p "$out"
"$kestgagv" demo 2>/dev/null | while IFS= read -r line; do
  name=${line%%: *}
  command=${line#*: }
  case "$command" in IGRAPH* | MAPS*) ;; *) continue ;; esac
  printf '%s\n' "$command" >"$out/$name.sps"
  for kind in svg png; do
    if ! "$kestgagv" render "$out/$name.sps" -o "$out/$name.$kind" 2>"$out/$name.notes"; then
      echo "$name: not drawn: $(grep -m1 '^error' "$out/$name.notes" || head -1 "$out/$name.notes")"
      break
    fi
  done
done
echo "the demo's charts: $out/*.svg and $out/*.png"
