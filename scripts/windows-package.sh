#!/usr/bin/env bash
# Makes, from the deployed folder BUILD/bin, the Windows installer
# BUILD/Kvorlan-<version>-setup.exe (NSIS, one user's copy, no administrator
# rights) and the portable BUILD/Kvorlan-<version>-portable.zip. Both hold the
# same files: the programs with their DLLs and plugins, the language files, and
# ectlist.txt (which the installer puts in place only where there is none).
#   scripts/windows-package.sh BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
bin=$build/bin
[ -f "$bin/Kvorlan.exe" ] || { echo "no $bin/Kvorlan.exe: run the deploy step first" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis is missing (Debian's nsis package)" >&2; exit 1; }

# The version the executables' version records carry.
version=$(sed -n 's/.*ProgramVersion\[\] = u"\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\)".*/\1/p' \
  "$root/src/settings/program_update.h")
[ -n "$version" ] || { echo "no ProgramVersion in src/settings/program_update.h" >&2; exit 1; }

work=$build/package
stage=$work/Kvorlan
extras=$work/extras
rm -rf "$work"
mkdir -p "$stage" "$extras"
cp -a "$bin"/. "$stage"/
cp "$root"/lang/*.lng "$stage"/
cp "$root/docs/ectlist.txt" "$extras"/

# The File lines, folder by folder, and the lines that remove exactly those
# files and then their folders (deepest first; a folder stays if the user put
# something in it).
export LC_ALL=C.UTF-8
python3 - "$stage" "$work/files.nsh" "$work/unfiles.nsh" <<'PY'
import os, sys
stage, files_nsh, unfiles_nsh = sys.argv[1:]
install, remove, dirs = [], [], []
for folder, subdirs, names in sorted(os.walk(stage)):
    subdirs.sort()
    rel = os.path.relpath(folder, stage)
    target = "$INSTDIR" if rel == "." else "$INSTDIR\\" + rel.replace("/", "\\")
    if rel != ".":
        dirs.append(target)
    install.append(f'SetOutPath "{target}"')
    for name in sorted(names):
        install.append(f'File "{os.path.join(folder, name)}"')
        remove.append(f'Delete "{target}\\{name}"')
for d in sorted(dirs, key=lambda d: -d.count("\\")):
    remove.append(f'RMDir "{d}"')
for path, lines in ((files_nsh, install), (unfiles_nsh, remove)):
    with open(path, "w", encoding="utf-8-sig") as f:
        f.write("\n".join(lines) + "\n")
PY

setup=$build/Kvorlan-$version-setup.exe
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$work/files.nsh" \
  -DUNFILES="$work/unfiles.nsh" -DEXTRAS="$extras" -DICON="$root/src/app/windows/kvorlan.ico" \
  -DOUTFILE="$setup" "$root/packaging/windows/kvorlan.nsi" >&2

# The portable zip: the same files under one folder, Kvorlan\ (ectlist.txt
# included; names stored as UTF-8).
zip=$build/Kvorlan-$version-portable.zip
cp "$extras/ectlist.txt" "$stage"/
python3 - "$work" "$zip" <<'PY'
import os, sys, zipfile
work, out = sys.argv[1:]
tmp = out + ".tmp"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, subdirs, names in sorted(os.walk(os.path.join(work, "Kvorlan"))):
        subdirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, work))
os.replace(tmp, out)
PY
rm -f "$stage/ectlist.txt"
ls -l "$setup" "$zip" >&2
