#!/usr/bin/env bash
# Measures the peak memory of the update check against a loopback service
# whose reply never ends.
#   scripts/update-memory.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release kvorlan_update_memory >/dev/null
"$root/build/bench/kvorlan_update_memory"
