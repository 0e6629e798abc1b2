#!/usr/bin/env bash
# Sets up, builds and runs the demo: the sample package boots against a local update server and
# content server (hearth serve on 127.0.0.77) and downloads the sample content.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec bash scripts/demo_run.sh build/hearth
