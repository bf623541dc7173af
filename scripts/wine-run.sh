#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as on a Russian Windows: a
# private Wine prefix (made on first use), the Russian locale (ANSI code page
# 1251, OEM 866), the shipped DLLs on the path, Wine's own chatter off.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#   WINEPREFIX overrides the prefix (default: build-windows/wine beside the program's build).
#   KVORLAN_WINE_TIMEOUT=SECONDS: a program still running then is stopped with
#   every Wine process of the prefix, and the run fails with status 124.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine=/usr/lib/wine/wine64
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No dialog about Mono or Gecko when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/.kvorlan-ready-2" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # Wine's own Tahoma and the other faces Windows programs count on, where
  # Windows keeps them: Debian's Wine does not look for them elsewhere.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  # A program that crashes ends with a failure status at once, where Wine
  # would start its debugger (which let a crashed test run end with status 0).
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  "$wine" reg add "$aedebug" /v Debugger /t REG_SZ /d false /f >/dev/null 2>&1
  "$wine" reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver64 -w
  touch "$WINEPREFIX/.kvorlan-ready-2"
fi
# Wine takes the code pages from the locale's name (not from the registry).
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
# The DLLs and plugins the deploy step puts beside the programs; Qt's test
# library, which is not shipped, from the Qt prefix.
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
bin=$root/build-windows/bin
export WINEPATH="${WINEPATH:+$WINEPATH;}$(windows_path "$bin");$(windows_path "${KVORLAN_QT_PREFIX:-$bin}/bin")"
export QT_PLUGIN_PATH=$(windows_path "$bin")
if [ -z "${KVORLAN_WINE_TIMEOUT:-}" ]; then
  exec "$wine" "$@"
fi
# With a time limit the program writes into files, printed once it has
# ended: a Wine process left behind (the headless console host) then holds no
# pipe of the caller's open, and stopping the prefix's processes ends them all.
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
timeout -k 10 "$KVORLAN_WINE_TIMEOUT" "$wine" "$@" >"$out" 2>"$err" </dev/null || status=$?
cat "$out"; cat "$err" >&2
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  echo "wine-run: $1 did not end within $KVORLAN_WINE_TIMEOUT s; the prefix's Wine processes were stopped" >&2
  exit 124
fi
exit "$status"
