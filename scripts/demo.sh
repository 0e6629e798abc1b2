#!/usr/bin/env bash
# Sets up, builds and runs the demo: the sample content (content/, a content source tree) is packed into
# an app package and a content-server tree; the package boots against a local update server and content
# server (hearth serve on 127.0.0.77), downloads the sample bundles and loads content from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
./build/hearth pack content "$work/out"
# The gateway serves the content-server tree under /LanternHillStudio/.
mkdir -p "$work/root"
mv "$work/out/cdn" "$work/root/LanternHillStudio"
# The update-check endpoint (port 8090) and the development gateway (port 8000), as the package's
# settings.json names them.
./build/hearth serve --root "$work/root" --listen 127.0.0.77:8090 --update-answer true \
  --package "$work/out/package" > "$work/check.log" 2>&1 &
pids+=($!)
./build/hearth serve --root "$work/root" --listen 127.0.0.77:8000 --package "$work/out/package" > "$work/cdn.log" 2>&1 &
pids+=($!)
for log in "$work/check.log" "$work/cdn.log"; do
  for _ in $(seq 100); do grep -q "serving" "$log" && break; sleep 0.1; done
  grep -q "serving" "$log" || { echo "demo: hearth serve did not start:"; cat "$log"; exit 1; }
done
./build/hearth exec --package "$work/out/package" --data "$work/data" --safe-area 0,0,1080,1840 --max-frames 1800 \
  content/demo.lua
