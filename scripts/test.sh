#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, and a bounded run
# of every fuzzer over its committed seeds; then the Windows build,
# cross-built with mingw-w64 and tested under Wine.
#   FUZZ_SECONDS (default 20) bounds each fuzzer; SKIP_ASAN=1 / SKIP_FUZZ=1 skip
#   a stage; KVORLAN_WINDOWS_STAGE=0 skips the Windows stage (and says so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The journal's server tests run against a private PostgreSQL server,
# stopped (and its folder removed) however the run ends.
pg_dir=$(mktemp -d /tmp/kvorlan-pg-XXXXXX)
trap '"$root/scripts/pg-test-server.sh" stop "$pg_dir"' EXIT
"$root/scripts/pg-test-server.sh" start "$pg_dir" >/dev/null
# shellcheck disable=SC1091
. "$pg_dir/env"

echo "== normal build"
"$root/scripts/build.sh" release
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

echo "== Debian package"
# The release build above holds both programs: package them and install the package in a scratch root.
"$root/scripts/deb-package.sh" "$root/build" >/dev/null
"$root/tests/packaging/deb_test.sh" "$root"/build/kvorlan_*_amd64.deb

if [ "${SKIP_ASAN:-0}" != 1 ]; then
  echo "== sanitizer build"
  "$root/scripts/build.sh" asan
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if [ "${SKIP_FUZZ:-0}" != 1 ] && ls "$root"/fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== fuzzing"
  "$root/scripts/build.sh" fuzz
  "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"
fi
if [ "${KVORLAN_WINDOWS_STAGE:-1}" != 0 ]; then
  echo "== Windows build, tested under Wine"
  # The libraries it links against are cross-built once per machine (Qt takes
  # hours the first time: see the README) and reused from their cache.
  "$root/scripts/build.sh" windows kvorlan kvorlan-calc kvorlan_tests kvorlan_window_tests
  # A Wine run that does not end is stopped with its prefix's processes
  # (scripts/wine-run.sh) before ctest's own limit.
  (cd "$root/build-windows" && KVORLAN_WINE_TIMEOUT=1200 ctest --output-on-failure --timeout 1500)
  # The shipped kvorlan-calc.exe answers as the Linux one does, byte for byte.
  "$root/tests/windows/same_results.sh" "$root/build/src/kvorlan-calc" "$root/build-windows/bin/kvorlan-calc.exe" 300
  # The installer: a silent install, an install over it, uninstalls, in a fresh Wine prefix.
  "$root/tests/windows/installer_test.sh"
  # The update from start to end: the installed program, a loopback HTTPS
  # service, the signed newer program, ren.bat and the new program started.
  xvfb-run -a -s "-screen 0 1600x1200x24" "$root/tests/windows/update_test.sh"
else
  echo "== Windows stage skipped (KVORLAN_WINDOWS_STAGE=0)"
fi
echo "all tests passed"
