#!/usr/bin/env bash
# The update from start to end under Wine, as an estimator meets it: the
# installed program asks a loopback HTTPS service (a Python server outside
# Wine, with a certificate from a throwaway authority the Wine prefix trusts)
# for the published program, is answered with a signed newer Kvorlan.exe,
# the user presses Enter on "Загрузить её?", the program downloads
# Kvorlan.exe.new, writes ren.bat and ends; cmd runs the script, which puts
# the new program in place and starts it.
#   xvfb-run -a tests/windows/update_test.sh [SETUP.exe]
# Needs an X display (the program runs on Qt's windows platform) and xdotool.
# KVORLAN_SCREENSHOT_DIR: where to keep a picture of the new program's window. Exits non-zero at the first failed check.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
setup=${1:-$(ls "$root"/build-windows/Kvorlan-*-setup.exe 2>/dev/null | head -1)}
[ -f "$setup" ] || { echo "FAIL: no installer (build it with scripts/build.sh windows)"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run under xvfb-run)"; exit 1; }
command -v xdotool >/dev/null || { echo "FAIL: no xdotool (scripts/windows-deps.sh installs it)"; exit 1; }
setup=$(realpath "$setup")

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
tmp=$(mktemp -d)
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export HOME=$tmp/home
# As on a Russian Windows: the ANSI code page 1251 that ren.bat is written in.
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
mkdir -p "$HOME"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# shellcheck source=checks.sh
. "$root/tests/windows/checks.sh"
# Polls a check every half second for up to the given seconds.
within() { # seconds, command...
  local limit=$(( $1 * 2 )) i; shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.5; done
  return 1
}
run() { timeout 300 "$wine" "$@"; }
settle() { timeout 120 "$wineserver" -w; }
shot() { # name: the whole screen, for a person to look at
  [ -n "${KVORLAN_SCREENSHOT_DIR:-}" ] || return 0
  mkdir -p "$KVORLAN_SCREENSHOT_DIR"
  xwd -root -silent | python3 "$root/tests/windows/xwd_to_png.py" - "$KVORLAN_SCREENSHOT_DIR/$1.png" || true
}

echo "Making a Wine prefix and installing (a minute or two)..."
run wineboot -i >/dev/null 2>&1
settle
# Wine's own Tahoma and the other faces Windows programs count on, for the pictures.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Wine 8 has no "timeout" command, with which ren.bat waits for the old
# program to end; without the wait "del Kvorlan.exe" is refused while that
# program is still ending. Windows' command goes where Windows keeps it.
x86_64-w64-mingw32-gcc -O2 -static -o "$WINEPREFIX/drive_c/windows/system32/timeout.exe" \
  "$root/tests/windows/timeout_command.c"
run "$setup" /S
settle
user_dir=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local | sed 's,/AppData/Local$,,')
dir=$user_dir/AppData/Local/Programs/Kvorlan
win_dir="C:\\users\\$(basename "$user_dir")\\AppData\\Local\\Programs\\Kvorlan"
check "the program is installed" test -f "$dir/Kvorlan.exe"

echo "== the service, its authority and the signed release"
pki=$tmp/pki
mkdir -p "$pki"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$pki/ca.key" -out "$pki/ca.pem" \
  -days 2 -subj "/CN=Kvorlan update test authority" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$pki/server.key" -out "$pki/server.csr" \
  -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$pki/ext.cnf"
openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
  -out "$pki/server.pem" -days 2 -extfile "$pki/ext.cnf" 2>/dev/null
# The authority goes into the prefix's trusted roots, as an office's own
# authority would be rolled out to its computers: the program itself trusts
# only the system's store.
python3 - "$pki/ca.pem" "$pki/trust.reg" <<'PY'
import base64, hashlib, struct, sys
pem = open(sys.argv[1]).read()
der = base64.b64decode("".join(l for l in pem.splitlines() if l and not l.startswith("-----")))
thumb = hashlib.sha1(der).hexdigest().upper()
# A serialized store element: the certificate property (32), flags 1, size, bytes.
blob = struct.pack("<III", 32, 1, len(der)) + der
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_CURRENT_USER\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]" % thumb,
         '"Blob"=hex:' + ",".join("%02x" % b for b in blob), ""]
open(sys.argv[2], "w").write("\r\n".join(lines))
PY
run reg import "$(echo "Z:$pki/trust.reg" | tr / '\\')" >/dev/null 2>&1
settle

# The newer program: the installed one with its file version raised by one,
# signed with a publisher key made here.
old_version=$(python3 "$root/tests/windows/file_version.py" "$dir/Kvorlan.exe")
new_version=$(python3 "$root/tests/windows/file_version.py" "$dir/Kvorlan.exe" "$pki/Kvorlan.exe")
echo "installed $old_version, published $new_version"
"$root/tools/sign-release.sh" genkey "$pki/publisher.pem" >"$pki/publisher.line"
"$root/tools/sign-release.sh" sign "$pki/publisher.pem" "$pki/Kvorlan.exe" "$pki/release.exe"
cp -p "$dir/Kvorlan.exe" "$pki/installed.exe"

python3 "$root/tests/windows/update_service.py" "$pki/release.exe" "$pki/server.pem" "$pki/server.key" \
  "$pki/port" "$pki/requests.log" &
server_pid=$!
within 20 test -s "$pki/port" || { echo "FAIL: the service did not start"; exit 1; }
port=$(cat "$pki/port")
{
  printf 'updateservice = https://127.0.0.1:%s\r\n' "$port"
  printf 'updatelink = https://disk.invalid/d/kvorlan-release\r\n'
  sed 's/$/\r/' "$pki/publisher.line"
} >"$dir/install.ini"
# An estimator's settings, with updates on.
cp "$root/tests/fixtures/settings/example.txt" "$dir/data.txt"

echo "== the update"
# Started as the shortcut starts it: in the installation folder.
( cd "$dir" && exec timeout 600 "$wine" "$win_dir\\Kvorlan.exe" -platform windows >"$tmp/first.log" 2>&1 ) &
first_pid=$!
question() { xdotool search --onlyvisible --name '^Обновление программы$' >/dev/null 2>&1; }
report() {
  echo "the service's log:"; cat "$pki/requests.log" 2>/dev/null || true
  echo "the first program's output:"; cat "$tmp/first.log"
}
if ! within 120 question; then
  fail "the program asks whether to download the new version"
  shot no_question; report; exit 1
fi
pass "the program asks whether to download the new version"
# With no window manager the keyboard follows the pointer: onto the
# question's text, where Enter answers its default button, "Да".
xdotool mousemove --window "$(xdotool search --onlyvisible --name '^Обновление программы$' | head -1)" 20 20
sleep 1
xdotool key Return
first_ended() { ! kill -0 "$first_pid" 2>/dev/null; }
check "the first program ends after starting the script" within 120 first_ended
grep -q '^GET /dl/file' "$pki/requests.log" && pass "the release was downloaded" || fail "the release was downloaded"

replaced() { cmp -s "$pki/release.exe" "$dir/Kvorlan.exe"; }
check "ren.bat puts the downloaded program in place of Kvorlan.exe" within 60 replaced
check "Kvorlan.exe.new is gone" test ! -e "$dir/Kvorlan.exe.new"
check "the installed program now carries version $new_version" \
  test "$(python3 "$root/tests/windows/file_version.py" "$dir/Kvorlan.exe")" = "$new_version"
# The new program asks the service again, finds its own size and opens its window.
title='^Расчет стоимости гофроящика$'
new_window() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
check "the new program opens its main window" within 120 new_window
script_lines() { cmp -s "$dir/ren.bat" <(printf '%s\r\n' '@echo off' 'timeout /t 2' 'del Kvorlan.exe ' \
  'ren Kvorlan.exe.new Kvorlan.exe ' 'Kvorlan.exe' 'del ren.bat '); }
check "ren.bat, waiting for the new program, holds its six lines with CR LF" script_lines
asked_again() { [ "$(grep -c "^GET /v1/" "$pki/requests.log")" -eq 2 ]; }
check "the new program asked the service once more" within 60 asked_again
check "the new program downloaded nothing" test "$(grep -c '^GET /dl/' "$pki/requests.log")" -eq 1
# The window shows the version record of its own file, checked above; the
# picture is for a person to look at.
sleep 3
shot new_program
# The script waits for the program it started; once that is closed it removes itself.
run taskkill /im Kvorlan.exe >/dev/null 2>&1 || true
script_gone() { [ ! -e "$dir/ren.bat" ]; }
check "ren.bat removes itself once the new program is closed" within 60 script_gone
"$wineserver" -k 2>/dev/null || true
if [ "$failures" -ne 0 ]; then
  report
  echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
