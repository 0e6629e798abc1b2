#!/usr/bin/env bash
# demo_run.sh [HEARTH]: runs the demo with an already built hearth (default build/hearth): packs the
# sample content, then the package boots against a local update server and content server (hearth serve
# on 127.0.0.77) and downloads the sample content. Exits 0 when the download queue succeeded. ctest runs it as "demo".
set -euo pipefail
cd "$(dirname "$0")/.."
hearth=${1:-build/hearth}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$hearth" pack content "$work/out"
# The gateway serves the content-server tree under /LanternHillStudio/.
mkdir -p "$work/root"
mv "$work/out/cdn" "$work/root/LanternHillStudio"
# The update-check endpoint (port 8090) and the development gateway (port 8000), as the package's
# settings.json names them.
"$hearth" serve --root "$work/root" --listen 127.0.0.77:8090 --update-answer true \
  --package "$work/out/package" > "$work/check.log" 2>&1 &
pids+=($!)
"$hearth" serve --root "$work/root" --listen 127.0.0.77:8000 --package "$work/out/package" > "$work/cdn.log" 2>&1 &
pids+=($!)
for log in "$work/check.log" "$work/cdn.log"; do
  for _ in $(seq 100); do grep -q "serving" "$log" && break; sleep 0.1; done
  grep -q "serving" "$log" || { echo "demo: hearth serve did not start:"; cat "$log"; exit 1; }
done
"$hearth" exec --package "$work/out/package" --data "$work/data" --safe-area 0,0,1080,1840 --max-frames 1800 \
  content/demo.lua
