#!/usr/bin/env bash
# Checks a built Debian package of Kvorlan:
#   tests/packaging/deb_test.sh build/kvorlan_<version>_amd64.deb
# Builds nothing. Reads its control data and file list, installs it into a
# scratch root (dpkg --root with a database of its own, else dpkg -x), starts
# the installed kvorlan-calc and Kvorlan (headless) as a user whose home is a
# scratch folder, and checks that what they write lands in
# ~/.local/share/kvorlan and nothing under /usr changes. Exit status 1 on the
# first failed check, with what was expected.
set -euo pipefail
deb=$(realpath "${1:?usage: deb_test.sh PACKAGE.deb}")
scratch=$(mktemp -d /tmp/kvorlan-deb-test-XXXXXX)
kvorlan_pid=
cleanup() {
  [ -n "$kvorlan_pid" ] && kill "$kvorlan_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

checks=0
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { checks=$((checks + 1)); echo "ok   $*"; }

# --- control data
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kvorlan ] || fail "Package is \"$(field Package)\", not kvorlan"
version=$(field Version)
[ "$(basename "$deb")" = "kvorlan_${version}_$(field Architecture).deb" ] \
  || fail "file name $(basename "$deb") does not match version $version / $(field Architecture)"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+(\.[0-9]+)?$ ]] || fail "Version \"$version\" is not the program's"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is \"$(field Architecture)\""
for f in Maintainer Section Priority Description Installed-Size; do
  [ -n "$(field "$f")" ] || fail "control field $f is missing"
done
depends=$(field Depends)
for p in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6sql6 libqt6sql6-sqlite \
  libqt6sql6-psql qt6-translations-l10n fonts-dejavu-core "libssl[0-9]+" "libxlsxwriter[0-9]+"; do
  grep -Eq "(^|, )$p( \(|,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# Every package it depends on is one this system knows (all are installed here,
# as the build needs them).
for p in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || fail "Depends names $p, which is not installed here"
done
pass "control: kvorlan $version, $(tr "," "\n" <<<"$depends" | wc -l) packages in Depends, every one installed here"

# --- file list
listing=$(dpkg-deb -c "$deb")
outside=$(awk '{print $6}' <<<"$listing" | grep -Ev '^\./(usr(/.*)?)?$' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
notroot=$(awk '$2 != "root/root"' <<<"$listing")
[ -z "$notroot" ] || fail "not owned by root: $notroot"
writable=$(awk '$1 !~ /^l/ && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w")' <<<"$listing")
[ -z "$writable" ] || fail "writable by others than root: $writable"
for path in ./usr/lib/kvorlan/Kvorlan ./usr/lib/kvorlan/kvorlan-calc ./usr/lib/kvorlan/install.ini \
  ./usr/share/applications/kvorlan.desktop ./usr/share/icons/hicolor/256x256/apps/kvorlan.png \
  ./usr/share/kvorlan/lang/English.lng "./usr/share/kvorlan/lang/Русский.lng" ./usr/share/doc/kvorlan/copyright; do
  grep -q " $path\$" <<<"$listing" || fail "$path is not in the package"
done
for link in "./usr/bin/kvorlan -> ../lib/kvorlan/Kvorlan" "./usr/bin/kvorlan-calc -> ../lib/kvorlan/kvorlan-calc"; do
  grep -qF " $link" <<<"$listing" || fail "no link $link"
done
for exe in Kvorlan kvorlan-calc; do
  grep -Eq '^-rwxr-xr-x .* \./usr/lib/kvorlan/'"$exe"'$' <<<"$listing" || fail "$exe is not executable"
done
size=$(stat -c %s "$deb")
[ "$size" -lt $((30 * 1024 * 1024)) ] || fail "the package takes $size bytes"
pass "file list: $(wc -l <<<"$listing") entries under /usr, owned by root, none writable by others; $((size / 1024)) KB"

# --- install into a scratch root
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
how="dpkg --root"
# The scratch database holds none of the dependencies: they are this system's.
if ! dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --no-triggers \
  --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  how="dpkg -x (dpkg --root: $(tail -1 "$scratch/dpkg.log"))"
  dpkg -x "$deb" "$root"
fi
[ -x "$root/usr/lib/kvorlan/kvorlan-calc" ] || fail "nothing installed under $root"
pass "installed with $how"

ini=$(tr -d '\r' <"$root/usr/lib/kvorlan/install.ini")
grep -qx 'datafolder = ~/.local/share/kvorlan' <<<"$ini" || fail "install.ini names no per-user data folder: $ini"
! grep -Eiq '^(updateservice|updatelink|publisherkey)' <<<"$ini" || fail "install.ini switches the update check on"
desktop=$root/usr/share/applications/kvorlan.desktop
for line in 'Name=Kvorlan' 'Exec=kvorlan' 'Icon=kvorlan' 'Categories=Office;' 'Type=Application'; do
  grep -qx "$line" "$desktop" || fail "kvorlan.desktop lacks $line"
done
grep -q '^Name\[ru\]=.' "$desktop" || fail "kvorlan.desktop has no Russian name"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "kvorlan.desktop is invalid"; fi
python3 - "$root/usr/share/icons/hicolor/256x256/apps/kvorlan.png" <<'PY' || fail "the icon is not a 256 x 256 PNG"
import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (256, 256)
PY
pass "install.ini, desktop entry and icon"

snapshot() { (cd "$root" && find usr -printf '%p %y %s %m %T@\n' | sort); }
before=$(snapshot)

# --- the installed programs, as a user with a home of their own
home=$scratch/home
work=$scratch/work
mkdir -p "$home" "$work"
data=$home/.local/share/kvorlan
run_env=(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/run")
mkdir -m 0700 "$scratch/run"

(cd "$work" && "${run_env[@]}" "$root/usr/bin/kvorlan-calc" --version) | grep -qx "kvorlan-calc $version\(\.0\)\?" \
  || fail "kvorlan-calc --version does not say $version"
out=$(cd "$work" && "${run_env[@]}" "$root/usr/bin/kvorlan-calc" cost type=2 --journal --report report.pdf 2>"$scratch/calc.err") \
  || fail "kvorlan-calc cost failed: $(cat "$scratch/calc.err")"
[ ! -s "$scratch/calc.err" ] || fail "kvorlan-calc wrote to standard error: $(cat "$scratch/calc.err")"
python3 -c 'import json, sys; d = json.loads(sys.argv[1]); assert d["journalId"] == 1, d' "$out" \
  || fail "kvorlan-calc's answer: $out"
[ -d "$data" ] || fail "the data folder $data was not created"
[ -s "$data/journal.sqlite" ] || fail "the journal is not in the data folder: $(ls -A "$data")"
[ -f "$data/English.lng" ] && [ -f "$data/Русский.lng" ] || fail "the language files were not copied: $(ls -A "$data")"
# A file named on the command line stays where the user asked for it.
[ -s "$work/report.pdf" ] || fail "report.pdf is not where kvorlan-calc was started: $(ls -A "$work" "$data")"
[ "$(ls -A "$work")" = report.pdf ] || fail "kvorlan-calc left in the working folder: $(ls -A "$work")"
# The journal it reads back is the data folder's; the table goes where it was asked for.
(cd "$work" && "${run_env[@]}" "$root/usr/bin/kvorlan-calc" journal export --csv quotes.csv >/dev/null 2>"$scratch/calc.err") \
  || fail "kvorlan-calc journal export failed: $(cat "$scratch/calc.err")"
[ "$(grep -c . "$work/quotes.csv")" -eq 2 ] || fail "the export does not hold the one saved quote: $(ls -A "$work" "$data")"
rm "$work/quotes.csv"
pass "kvorlan-calc: journal and languages in ~/.local/share/kvorlan, the report and the export where it was started"

# Kvorlan stays up until it is closed: closed by SIGTERM (a logout), it
# saves its settings there as its close button does.
(cd "$work" && exec "${run_env[@]}" "$root/usr/bin/kvorlan" >"$scratch/kvorlan.out" 2>&1) &
kvorlan_pid=$!
# The window is up, taking requests to end, once the program catches SIGTERM
# (bit 15 of the mask of caught signals).
for _ in $(seq 300); do
  caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$kvorlan_pid/status" 2>/dev/null || true)
  [ -n "$caught" ] && (( (16#$caught >> 14) & 1 )) && break
  kill -0 "$kvorlan_pid" 2>/dev/null || fail "Kvorlan ended by itself: $(cat "$scratch/kvorlan.out")"
  sleep 0.1
done
[ -n "$caught" ] && (( (16#$caught >> 14) & 1 )) || fail "Kvorlan's window did not come up within 30 s"
[ -d "$data" ] || fail "Kvorlan did not make its data folder"
kill -TERM "$kvorlan_pid"
for _ in $(seq 100); do kill -0 "$kvorlan_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$kvorlan_pid" 2>/dev/null; then fail "Kvorlan did not end within 10 s of SIGTERM"; fi
status=0
wait "$kvorlan_pid" || status=$?
kvorlan_pid=
[ "$status" -eq 0 ] || fail "Kvorlan ended with status $status: $(cat "$scratch/kvorlan.out")"
[ -s "$data/data.txt" ] || fail "Kvorlan saved no data.txt in the data folder: $(ls -A "$data")"
grep -q $'\r$' "$data/data.txt" || fail "data.txt has no CR LF line ends"
ls "$data" | grep -q kvtmp && fail "a temporary file was left: $(ls -A "$data")"
[ "$(ls -A "$work")" = report.pdf ] || fail "Kvorlan wrote into the folder it was started in: $(ls -A "$work")"
pass "Kvorlan: started headless, closed by SIGTERM, data.txt saved in ~/.local/share/kvorlan"

# A data folder that cannot be made: the program says so and stops.
: >"$scratch/not-a-home"
if (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$scratch/not-a-home" "$root/usr/bin/kvorlan-calc" cost type=2 \
  >"$scratch/refused.out" 2>"$scratch/refused.err"); then
  fail "kvorlan-calc ran without its data folder"
fi
grep -q 'not-a-home/.local/share/kvorlan' "$scratch/refused.err" || fail "the refusal names no folder: $(cat "$scratch/refused.err")"
[ ! -s "$scratch/refused.out" ] || fail "kvorlan-calc answered without its data folder: $(cat "$scratch/refused.out")"
pass "a home where the data folder cannot be made: refused on standard error, nothing written"

[ "$(snapshot)" = "$before" ] || fail "the installed files changed: $(diff <(echo "$before") <(snapshot) | head)"
pass "nothing under /usr changed"

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" || true
fi
echo "deb_test: $checks checks passed for $(basename "$deb")"
