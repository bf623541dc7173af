#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as on a Russian Windows: a
# private Wine prefix (made on first use), the Russian locale (ANSI code page
# 1251, OEM 866), the shipped DLLs on the path, Wine's own chatter off.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#   WINEPREFIX overrides the prefix (default: build-windows/wine beside the program's build).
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
exec "$wine" "$@"
