#!/usr/bin/env bash
# Makes the pictures of the windows in docs/ from the current sources: builds
# the window tests (release), runs the test that grabs each picture headless
# (Qt's offscreen platform, the tests' screen of tests/fixtures/offscreen),
# and copies the picture it kept into docs/.
#   scripts/screenshots.sh              every picture below
#   scripts/screenshots.sh NAME.png...  only those
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# One line per picture: the file in docs/, then the window test that keeps it
# (a gtest filter). A new picture is a new line here and a
# test::keepScreenshot(widget.grab(), "NAME.png") in its test.
pictures=(
  "main_window_journal_buttons.png         JournalLinkTest.ASavedQuoteOpensAgainExactlyAsItWas"
  "journal_reopened_prices_changed.png     JournalLinkTest.WithTodaysPriceTheSavedAndTheNewTotalsStandSideBySide"
  "journal_window.png                      JournalWindow.Screenshot"
  "journal_window_postgresql.png           JournalWindow.OnAServerEachQuoteShowsItsEstimatorWhoCanBeFilteredOn"
  "main_window_order_10000000.png          MainWindowLayout.EveryResultShowsWholeAtTheInitialSize"
  "main_window_smallest_size.png           MainWindowLayout.NothingOverlapsAtTheSmallestSize"
  "main_window_after_maximised_calculation.png MainWindowLayout.CalculatingMaximisedLeavesThePictureOfTheRestoredWindow"
  "main_window_tabs.png                    MainWindowLayout.TheTenTabsHaveReadablePadding"
  "save_dialog_russian.png                 LanguageSwitch.QtsOwnTextsAndThePalletizersUnitFollowTheLanguage"
  "strength_tab.png                        StrengthTabTest.ScreenshotOfTheDefaultBox"
  "strength_tab_fails.png                  StrengthTabTest.NothingOverlapsWithEveryCautionShownInBothLanguages"
  "packing_window.png                      WindowScreenshots.BothWindowsAfterACalculation"
  "palletizer_window.png                   WindowScreenshots.BothWindowsAfterACalculation"
  "palletizer_better_layer.png             PalletizerWindow.BetterLayerIsSearchedWhenChecked"
  "palletizer_resized_larger.png           PalletizerWindow.TheSchemeFollowsTheRightAndBottomEdges"
)

wanted=("$@")
selected() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local w
  for w in "${wanted[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
"$root/scripts/build.sh" release kvorlan_window_tests

shots=$(mktemp -d)
pg_dir=""
cleanup() {
  rm -rf "$shots"
  [ -z "$pg_dir" ] || "$root/scripts/pg-test-server.sh" stop "$pg_dir"
}
trap cleanup EXIT
# The journal window on a server needs one: a private one unless given.
if [ -z "${KVORLAN_TEST_PG:-}" ]; then
  pg_dir=$(mktemp -d /tmp/kvorlan-pg-XXXXXX)
  "$root/scripts/pg-test-server.sh" start "$pg_dir" >/dev/null
  # shellcheck disable=SC1091
  . "$pg_dir/env"
fi
export KVORLAN_SCREENSHOT_DIR=$shots
export QT_QPA_PLATFORM="offscreen:configfile=$root/tests/fixtures/offscreen/screen.json"

made=0
for line in "${pictures[@]}"; do
  read -r picture filter <<<"$line"
  selected "$picture" || continue
  # A test that keeps several pictures runs once.
  if [ ! -f "$shots/$picture" ]; then
    "$root/build/tests/kvorlan_window_tests" --gtest_filter="$filter" --gtest_brief=1 >"$shots/log" 2>&1 || {
      cat "$shots/log" >&2
      echo "screenshots: $filter failed" >&2
      exit 1
    }
  fi
  if [ ! -f "$shots/$picture" ]; then
    echo "screenshots: $filter kept no $picture" >&2
    exit 1
  fi
  cp "$shots/$picture" "$root/docs/$picture"
  echo "docs/$picture"
  made=$((made + 1))
done
[ "$made" -gt 0 ] || { echo "screenshots: no picture of that name" >&2; exit 2; }
