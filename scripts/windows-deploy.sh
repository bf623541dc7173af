#!/usr/bin/env bash
# Puts the cross-built programs and everything they load into BUILD/bin, the
# folder that is shipped: the Qt libraries and the plugins the program uses,
# the one SQLite DLL, the mingw runtime. Everything is stripped.
#   scripts/windows-deploy.sh BUILD QT_PREFIX
set -euo pipefail
build=$1
qt=$2
out=$build/bin
mkdir -p "$out"/{platforms,styles,sqldrivers,tls}
for exe in "$build"/src/Kvorlan.exe "$build"/src/kvorlan-calc.exe; do
  [ -f "$exe" ] && cp "$exe" "$out/"
done
for lib in Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Sql; do cp "$qt/bin/$lib.dll" "$out/"; done
cp "$qt/bin/libsqlite3-0.dll" "$out/"
cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$out/platforms/"
cp "$qt"/plugins/styles/*.dll "$out/styles/" 2>/dev/null || true
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$out/sqldrivers/"
cp "$qt"/plugins/tls/qschannelbackend.dll "$out/tls/" 2>/dev/null || true
# The runtime of Debian's mingw-w64 (POSIX threads).
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$gcc_dir/$dll" "$out/"; done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$out/"
find "$out" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded
du -sh "$out" >&2
