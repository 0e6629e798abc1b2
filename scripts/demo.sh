#!/usr/bin/env bash
# Sets up, builds and runs the demo: the sample content (content/, a content source tree) is packed into
# an app package and a content-server tree; the package boots against a local update server and content
# server (hearth serve on 127.0.0.77), downloads the sample bundles and loads content from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec bash scripts/demo_run.sh build/hearth
