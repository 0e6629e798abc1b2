#!/usr/bin/env bash
# build.sh [DIR] [cmake options...]: configures (Ninja when present) and builds hearth into DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
cmake -S . -B "$dir" "${gen[@]}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
