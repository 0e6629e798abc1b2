#!/usr/bin/env bash
# Sets up, builds and runs the demo against the sample content.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
./build/hearth exec --package content/package --data "$data" --safe-area 0,0,1080,1840 content/demo.lua
