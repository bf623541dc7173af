#!/usr/bin/env bash
# Packages the built programs of a release build as a Debian package:
#   scripts/deb-package.sh [BUILD_DIR]      (default build/)
# writes BUILD_DIR/kvorlan_<version>_amd64.deb. The programs and install.ini go
# to /usr/lib/kvorlan, commands to /usr/bin, the language files to
# /usr/share/kvorlan/lang; install.ini sends every file a user writes to
# ~/.local/share/kvorlan, and has no update keys: a program installed by the
# package manager never replaces itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
for program in kvorlan kvorlan-calc; do
  [ -x "$build/src/$program" ] || { echo "$build/src/$program is not built" >&2; exit 1; }
done

# 8.0.0.0 -> 8.0.0: the fourth figure only when it counts.
full_version=$("$build/src/kvorlan-calc" --version | awk '{print $2}')
[[ $full_version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "no version from kvorlan-calc: $full_version" >&2; exit 1; }
version=${full_version%.0}
arch=$(dpkg --print-architecture)
deb="$build/kvorlan_${version}_${arch}.deb"

stage=$build/deb
rm -rf "$stage"
tree=$stage/root
umask 022
mkdir -p "$tree/DEBIAN" "$tree/usr/lib/kvorlan" "$tree/usr/bin" "$tree/usr/share/applications" \
  "$tree/usr/share/icons/hicolor/256x256/apps" "$tree/usr/share/kvorlan/lang" "$tree/usr/share/doc/kvorlan"

# The binaries without their debugging sections (they are most of the size).
install -m 0755 "$build/src/kvorlan" "$tree/usr/lib/kvorlan/Kvorlan"
install -m 0755 "$build/src/kvorlan-calc" "$tree/usr/lib/kvorlan/kvorlan-calc"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$tree/usr/lib/kvorlan/Kvorlan" \
  "$tree/usr/lib/kvorlan/kvorlan-calc"
# Links, not copies: the programs find install.ini beside their real file.
ln -s ../lib/kvorlan/Kvorlan "$tree/usr/bin/kvorlan"
ln -s ../lib/kvorlan/kvorlan-calc "$tree/usr/bin/kvorlan-calc"

printf '%s\r\n' \
  '; Kvorlan installed from its Debian package: each user'"'"'s files live in their own folder.' \
  'datafolder = ~/.local/share/kvorlan' \
  'languagefiles = ../../share/kvorlan/lang' >"$tree/usr/lib/kvorlan/install.ini"
chmod 0644 "$tree/usr/lib/kvorlan/install.ini"
install -m 0644 "$root"/lang/*.lng "$tree/usr/share/kvorlan/lang/"

python3 "$root/tools/make_icon.py" "$stage/kvorlan.ico" "$tree/usr/share/icons/hicolor/256x256/apps/kvorlan.png"
chmod 0644 "$tree/usr/share/icons/hicolor/256x256/apps/kvorlan.png"
cat >"$tree/usr/share/applications/kvorlan.desktop" <<'DESKTOP'
[Desktop Entry]
Type=Application
Name=Kvorlan
Name[ru]=Кворлан
GenericName=Corrugated packaging calculator
GenericName[ru]=Расчет гофротары
Comment=Blank, board, waste and cost of corrugated boxes
Comment[ru]=Развертка, картон, отходы и стоимость гофрокоробов
Exec=kvorlan
Icon=kvorlan
Terminal=false
Categories=Office;
DESKTOP
chmod 0644 "$tree/usr/share/applications/kvorlan.desktop"

cat >"$tree/usr/share/doc/kvorlan/copyright" <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kvorlan

Files: *
Copyright: Kvorlan developers
License: other
 Distributed under the terms of the licence the program was supplied with.
COPYRIGHT
chmod 0644 "$tree/usr/share/doc/kvorlan/copyright"

# The shared libraries the binaries link, with the versions they need. The
# tool wants a source package's control file to stand beside it.
mkdir -p "$stage/src/debian"
printf 'Source: kvorlan\n\nPackage: kvorlan\nArchitecture: any\n' >"$stage/src/debian/control"
shlibs=$(cd "$stage/src" && dpkg-shlibdeps -O "$tree/usr/lib/kvorlan/Kvorlan" "$tree/usr/lib/kvorlan/kvorlan-calc" \
  | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "dpkg-shlibdeps found no libraries" >&2; exit 1; }
# What the programs load at run time rather than link: the SQL drivers of
# the journal, Qt's own translations, the font the documents embed. The
# platform plugins (offscreen, xcb) come with libqt6gui6, already linked.
depends="$shlibs, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-dejavu-core"

installed_size=$(du -sk --exclude=DEBIAN "$tree" | cut -f1)
cat >"$tree/DEBIAN/control" <<CONTROL
Package: kvorlan
Version: $version
Architecture: $arch
Maintainer: Kvorlan developers <kvorlan@localhost>
Installed-Size: $installed_size
Depends: $depends
Section: misc
Priority: optional
Description: calculator for makers of corrugated-board packaging
 From a box (or a flat sheet, or a roll), the board and the order quantity
 it works out the flat blank, blanks per sheet, trim and waste, board in m2
 and kg, die runs and every cost per item and per order; it writes the order
 report and the technological chart as PDF and plans the pallet packing.
 .
 kvorlan-calc runs the same calculations from scripts and prints JSON.
 Each user's settings, price list and quote journal are kept in
 ~/.local/share/kvorlan.
CONTROL
chmod 0644 "$tree/DEBIAN/control"

rm -f "$build"/kvorlan_*_"$arch".deb
dpkg-deb --build --root-owner-group -Zxz "$tree" "$deb" >/dev/null
echo "$deb"
