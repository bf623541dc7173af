#!/usr/bin/env bash
# The journal's two stores side by side with 100 000 quotes each (the SQLite
# file and a private PostgreSQL server): window open to first screen, one
# keystroke of search, one save, `kvorlan-calc journal export --xlsx`.
# Not part of scripts/test.sh. Further arguments go to the benchmark program.
#   scripts/journal-stores-bench.sh [--benchmark_repetitions=3 ...]
# The first run makes both journals (a few minutes); the file is kept in the
# temporary folder, the server's folder is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release kvorlan_bench kvorlan-calc
server=$(mktemp -d "${TMPDIR:-/tmp}/kvorlan-bench-pg.XXXXXX")
rmdir "$server"
trap '"$root/scripts/pg-test-server.sh" stop "$server" >/dev/null 2>&1 || true' EXIT
"$root/scripts/pg-test-server.sh" start "$server" >/dev/null
# shellcheck disable=SC1091
. "$server/env"
# The test server takes TLS, which libpq prefers when the address does not say;
# the figures are of plain loopback connections unless PGSSLMODE says otherwise.
export PGSSLMODE=${PGSSLMODE:-disable}
QT_QPA_PLATFORM=offscreen "$root/build/bench/kvorlan_bench" --benchmark_filter='BM_JournalStores' "$@"
