#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release kvorlan_bench
QT_QPA_PLATFORM=offscreen "$root/build/bench/kvorlan_bench" "$@"
