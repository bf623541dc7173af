#!/usr/bin/env bash
# Tests the Windows installer under Wine, in a fresh Wine prefix of its own:
# a silent installation (files, shortcuts and their working folder, the
# uninstall entry under HKCU only), an installation over it that leaves the
# user's files as they were, the refusal to install while the program runs,
# and the silent uninstallation with and without the user's files.
#   tests/windows/installer_test.sh [SETUP.exe [BIN_FOLDER]]
# SETUP.exe defaults to build-windows/Kvorlan-*-setup.exe, BIN_FOLDER (the
# deployed programs it must install byte for byte) to build-windows/bin.
# Exits non-zero at the first failed check.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup=${1:-$(ls "$root"/build-windows/Kvorlan-*-setup.exe 2>/dev/null | head -1)}
bin=${2:-$root/build-windows/bin}
[ -f "$setup" ] || { echo "FAIL: no installer (build it with scripts/build.sh windows)"; exit 1; }
[ -f "$bin/Kvorlan.exe" ] || { echo "FAIL: no deployed folder $bin"; exit 1; }
setup=$(realpath "$setup")

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
tmp=$(mktemp -d)
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all
# No Mono or Gecko dialogs, and no menu entries for the host's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Wine links the prefix's Desktop to the home folder's: a home of its own.
export HOME=$tmp/home
mkdir -p "$HOME"
running_pid=""
cleanup() {
  [ -n "$running_pid" ] && kill "$running_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=checks.sh
. "$root/tests/windows/checks.sh"
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
}
run() { timeout 300 "$wine" "$@"; }
settle() { timeout 120 "$wineserver" -w; } # every Windows process of the prefix has ended

echo "Making a Wine prefix (a minute or two)..."
run wineboot -i >/dev/null 2>&1
settle

user_dir=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local | sed 's,/AppData/Local$,,')
wine_user=$(basename "$user_dir")
dir=$user_dir/AppData/Local/Programs/Kvorlan
win_dir="C:\\users\\$wine_user\\AppData\\Local\\Programs\\Kvorlan"
start_menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Kvorlan/Kvorlan.lnk
desktop=$user_dir/Desktop/Kvorlan.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kvorlan'

# The installed program's files: the deployed folder, the languages, the uninstaller.
program_files=()
while IFS= read -r f; do program_files+=("$f"); done < <(cd "$bin" && find . -type f | sed 's,^\./,,' | sort)
program_files+=("English.lng" "Русский.lng" "Uninstall.exe")
user_files=(data.txt prlist.txt journal.sqlite journal.sqlite-wal journal.sqlite-shm ectlist.txt
            palletize.ini offer.ini install.ini)

same_as_shipped() {
  local f
  for f in $(cd "$bin" && find . -type f | sed 's,^\./,,'); do cmp -s "$bin/$f" "$dir/$f" || { echo "  differs: $f"; return 1; }; done
  cmp -s "$root/lang/English.lng" "$dir/English.lng" && cmp -s "$root/lang/Русский.lng" "$dir/Русский.lng"
}
none_left() { local f; for f in "${program_files[@]}"; do [ ! -e "$dir/$f" ] || { echo "  left: $f"; return 1; }; done; }
all_there() { local f; for f in "$@"; do [ -f "$dir/$f" ] || { echo "  missing: $f"; return 1; }; done; }
# The shortcut's target and working folder, read from the .lnk file itself.
lnk_fields() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
pos = 76
if flags & 0x1:                        # the item ID list
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
target = ""
if flags & 0x2:                        # the link info: the local path
    size, header = struct.unpack_from("<II", data, pos)
    base = struct.unpack_from("<I", data, pos + 16)[0]
    if header >= 0x24:
        ubase = struct.unpack_from("<I", data, pos + 28)[0]
        end = data.index(b"\0\0", pos + ubase)
        end += (end - pos - ubase) % 2
        target = data[pos + ubase:end].decode("utf-16-le")
    else:
        target = data[pos + base:data.index(b"\0", pos + base)].decode("cp1251")
    pos += size
wide = bool(flags & 0x80)
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "args"), (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        n = count * 2 if wide else count
        # (Wine counts the terminating null too.)
        strings[name] = data[pos:pos + n].decode("utf-16-le" if wide else "cp1251").rstrip("\0")
        pos += n
print(target)
print(strings.get("workdir", ""))
PY
}
shortcut_ok() {
  [ -f "$1" ] || { echo "  no $1"; return 1; }
  local fields target workdir
  fields=$(lnk_fields "$1")
  target=$(sed -n 1p <<<"$fields"); workdir=$(sed -n 2p <<<"$fields")
  echo "  target $target, working folder $workdir"
  [ "${target,,}" = "${win_dir,,}\\kvorlan.exe" ] && [ "${workdir,,}" = "${win_dir,,}" ]
}
reg_value() { run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
uninstall_entry_ok() {
  local v
  [ "$(reg_value DisplayName)" = Kvorlan ] || { echo "  DisplayName: $(reg_value DisplayName)"; return 1; }
  v=$(reg_value DisplayVersion); [[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "  DisplayVersion: $v"; return 1; }
  [ "$(reg_value UninstallString)" = "\"$win_dir\\Uninstall.exe\"" ] || { echo "  UninstallString: $(reg_value UninstallString)"; return 1; }
  [ "$(reg_value QuietUninstallString)" = "\"$win_dir\\Uninstall.exe\" /S" ] || { echo "  QuietUninstallString"; return 1; }
  [ "$(reg_value InstallLocation)" = "$win_dir" ] || { echo "  InstallLocation: $(reg_value InstallLocation)"; return 1; }
  [ "$(reg_value NoModify)" = 0x1 ] && [ "$(reg_value NoRepair)" = 0x1 ] || { echo "  NoModify/NoRepair"; return 1; }
  v=$(reg_value EstimatedSize); [ $((v)) -gt 10000 ] || { echo "  EstimatedSize: $v KB"; return 1; }
}
no_machine_keys() { settle; ! grep -qi kvorlan "$WINEPREFIX/system.reg"; }
entry_gone() { ! run reg query "$key" >/dev/null 2>&1; }

echo "== silent installation"
rc=0; run "$setup" /S || rc=$?
settle
check "the installer exits with 0" [ "$rc" -eq 0 ]
check "the program's files are installed byte for byte" same_as_shipped
check "ectlist.txt is installed as docs/ectlist.txt" cmp -s "$root/docs/ectlist.txt" "$dir/ectlist.txt"
check "the uninstaller is installed" all_there Uninstall.exe
check "no other user file is shipped" bash -c '! ls "$0"/{data.txt,prlist.txt,journal.sqlite,palletize.ini,offer.ini,install.ini} 2>/dev/null' "$dir"
check "the Start menu shortcut starts Kvorlan.exe in the installation folder" shortcut_ok "$start_menu"
check "the desktop shortcut starts Kvorlan.exe in the installation folder" shortcut_ok "$desktop"
check "the uninstall entry is under HKCU with its values" uninstall_entry_ok
check "nothing is written under HKLM" no_machine_keys
# The installed folder holds everything the programs load: no DLL from elsewhere.
calc_runs() { # Windows folder, Unix folder
  local out
  out=$(cd "$2" && WINEPATH= QT_PLUGIN_PATH= run "$1\\kvorlan-calc.exe" cost 2>/dev/null | tr -d '\r') || return 1
  grep -q '"orderTotal"' <<<"$out" || { echo "  output: ${out:0:200}"; return 1; }
}
check "the installed kvorlan-calc.exe runs and calculates" calc_runs "$win_dir" "$dir"

echo "== the portable zip"
zip=${setup%-setup.exe}-portable.zip
portable=$WINEPREFIX/drive_c/portable
if [ -f "$zip" ]; then
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$portable"
  zip_same() { # the installed files but the uninstaller, byte for byte, and nothing else
    local listed installed f
    listed=$(cd "$portable/Kvorlan" && find . -type f | sort)
    installed=$(cd "$dir" && find . -type f ! -name Uninstall.exe | sort)
    [ "$listed" = "$installed" ] || { diff <(echo "$listed") <(echo "$installed") | head; return 1; }
    while IFS= read -r f; do
      cmp -s "$portable/Kvorlan/$f" "$dir/$f" || { echo "  differs: $f"; return 1; }
    done <<<"$listed"
  }
  check "the zip holds the installed files under Kvorlan\\" zip_same
  check "kvorlan-calc.exe runs from the unpacked zip" calc_runs 'C:\portable\Kvorlan' "$portable/Kvorlan"
else
  fail "no portable zip $zip"
fi

echo "== installation over it, with the user's files in the folder"
printf 'Ширина\r\n300\r\n' | iconv -f UTF-8 -t CP1251 > "$dir/data.txt"
printf 'Т23 В 31,5\r\n' | iconv -f UTF-8 -t CP1251 > "$dir/prlist.txt"
head -c 8192 /dev/urandom > "$dir/journal.sqlite"
head -c 4096 /dev/urandom > "$dir/journal.sqlite-wal"
head -c 1024 /dev/urandom > "$dir/journal.sqlite-shm"
printf '; edited\r\nВ Т23 9.9\r\n' | iconv -f UTF-8 -t CP1251 > "$dir/ectlist.txt"
printf '[Pallet]\r\nLength=1200\r\n' > "$dir/palletize.ini"
printf '[Terms]\r\nPayment=100%%\r\n' > "$dir/offer.ini"
printf 'estimator = Иванов\r\n' | iconv -f UTF-8 -t CP1251 > "$dir/install.ini"
sums=$(cd "$dir" && sha256sum "${user_files[@]}")
echo "not the program's" > "$dir/Kvorlan.exe"   # an older program, to be replaced
rc=0; run "$setup" /S || rc=$?
settle
check "the installer exits with 0" [ "$rc" -eq 0 ]
check "the user's files are unchanged byte for byte" bash -c 'cd "$0" && sha256sum --quiet -c - <<<"$1"' "$dir" "$sums"
check "the program's files are replaced" same_as_shipped

echo "== installation while the program runs"
( cd "$dir" && QT_QPA_PLATFORM=offscreen exec timeout 300 "$wine" "$win_dir\\Kvorlan.exe" >/dev/null 2>&1 ) &
running_pid=$!
sleep 8
running_check() {
  # The program's file cannot be opened for writing while it runs.
  check "Kvorlan.exe is running" kill -0 "$running_pid"
  rc=0; run "$setup" /S || rc=$?
  check "the silent installer refuses with exit code 3 (got $rc)" [ "$rc" -eq 3 ]
  rc=0; run "$win_dir\\Uninstall.exe" /S "_?=$win_dir" || rc=$?
  check "the silent uninstaller refuses with exit code 3 (got $rc)" [ "$rc" -eq 3 ]
  check "the installed files are untouched" same_as_shipped
}
running_check
run taskkill /f /im Kvorlan.exe >/dev/null 2>&1 || true
wait "$running_pid" 2>/dev/null || true
running_pid=""
settle

echo "== silent uninstallation"
echo "a file of the user's own" > "$dir/notes.txt"
sums=$(cd "$dir" && sha256sum "${user_files[@]}" notes.txt)
rc=0; run "$dir/Uninstall.exe" /S || rc=$?
settle
check "the uninstaller exits with 0" [ "$rc" -eq 0 ]
check "the program's files are removed" none_left
check "the plugin folders are removed" bash -c '! ls -d "$0"/{platforms,styles,sqldrivers,tls} 2>/dev/null' "$dir"
check "the user's files are kept byte for byte" bash -c 'cd "$0" && sha256sum --quiet -c - <<<"$1"' "$dir" "$sums"
check "the shortcuts are removed" bash -c '[ ! -e "$0" ] && [ ! -e "$1" ] && [ ! -e "$(dirname "$0")" ]' "$start_menu" "$desktop"
check "the uninstall entry is removed" entry_gone

echo "== silent uninstallation with the user's files ticked"
rm -f "$dir/notes.txt"
rc=0; run "$setup" /S || rc=$?
settle
check "the installer exits with 0 in the folder of the kept files" [ "$rc" -eq 0 ]
check "the kept ectlist.txt stays as the user edited it" grep -q 9.9 "$dir/ectlist.txt"
rc=0; run "$dir/Uninstall.exe" /S /REMOVEUSERFILES || rc=$?
settle
check "the uninstaller exits with 0" [ "$rc" -eq 0 ]
check "the folder is removed with everything in it" [ ! -e "$dir" ]
check "the uninstall entry is removed" entry_gone
finish
