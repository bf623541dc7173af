#!/usr/bin/env bash
# The Windows pictures in docs/: the window tests that keep a picture, run
# under Wine on Qt's windows platform on an Xvfb display, from the
# cross-built kvorlan_window_tests.exe (scripts/build.sh windows).
#   tests/windows/screenshots.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pictures=(
  "journal_window.png      windows_journal_window_wine.png  JournalWindow.Screenshot"
  "save_dialog_russian.png windows_save_dialog_wine.png     LanguageSwitch.QtsOwnTextsAndThePalletizersUnitFollowTheLanguage"
  "palletizer_window.png   windows_palletizer_wine.png      WindowScreenshots.BothWindowsAfterACalculation"
)
export KVORLAN_QT_PREFIX=${KVORLAN_QT_PREFIX:-$("$root/scripts/windows-deps.sh" | cut -d';' -f1)}
KVORLAN_SCREENSHOT_DIR=$(mktemp -d)
export KVORLAN_SCREENSHOT_DIR KVORLAN_WINE_TIMEOUT=300
trap 'rm -rf "$KVORLAN_SCREENSHOT_DIR"' EXIT
cd "$root/build-windows"
for line in "${pictures[@]}"; do
  read -r kept picture filter <<<"$line"
  xvfb-run -a -s "-screen 0 1600x1200x24" "$root/scripts/wine-run.sh" tests/kvorlan_window_tests.exe \
    -platform windows --gtest_filter="$filter" --gtest_brief=1 >/dev/null
  cp "$KVORLAN_SCREENSHOT_DIR/$kept" "$root/docs/$picture"
  echo "docs/$picture"
done
