#!/usr/bin/env bash
# Puts the cross-built programs and everything they load into BUILD/bin, the
# folder that is shipped: the Qt libraries and the plugins the program uses,
# the one SQLite DLL, libpq with Qt's PostgreSQL driver (the server journal),
# the mingw runtime. Everything is stripped.
#   scripts/windows-deploy.sh BUILD QT_PREFIX LIBPQ_PREFIX PSQL_PLUGIN_PREFIX
set -euo pipefail
build=$1
qt=$2
libpq=$3
psql=$4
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
# libpq carries its OpenSSL (TLS to the server) inside: no OpenSSL DLLs.
cp "$libpq/bin/libpq.dll" "$out/"
cp "$psql/plugins/sqldrivers/qsqlpsql.dll" "$out/sqldrivers/"
cp "$qt"/plugins/tls/qschannelbackend.dll "$out/tls/" 2>/dev/null || true
# The runtime of Debian's mingw-w64 (POSIX threads).
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$gcc_dir/$dll" "$out/"; done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$out/"
# zlib, which the spreadsheet writer packs with (Wine has a zlib1.dll of its
# own; Windows has none).
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$out/"
# Windows has no DejaVu Sans, the face of the drawings and the PDF documents:
# it goes in "fonts", which the programs load as they start. Qt's own texts
# (dialog buttons, context menus) in every language Debian translates.
mkdir -p "$out/fonts" "$out/translations"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/fonts/"
cp /usr/share/doc/fonts-dejavu-core/copyright "$out/fonts/DejaVuSans-LICENSE.txt"
cp /usr/share/qt6/translations/qtbase_*.qm "$out/translations/"
find "$out" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded
# Every DLL a shipped file imports is shipped too, or is part of Windows.
declare -A system_dll
for name in advapi32 kernel32 user32 gdi32 shell32 shcore ole32 oleaut32 comdlg32 winspool.drv msvcrt version \
            ws2_32 crypt32 secur32 ncrypt bcrypt dnsapi iphlpapi netapi32 mpr userenv winmm imm32 dwmapi uxtheme \
            shlwapi wtsapi32 winhttp setupapi authz d3d9 d3d11 d3d12 dxgi dwrite d2d1 opengl32 \
            api-ms-win-core-synch-l1-2-0 api-ms-win-core-winrt-l1-1-0 api-ms-win-core-winrt-string-l1-1-0; do
  system_dll[$name]=1
done
missing=()
while read -r dll; do
  lower=${dll,,}
  [ -n "${system_dll[${lower%.dll}]:-}" ] || [ -n "${system_dll[$lower]:-}" ] && continue
  [ -n "$(find "$out" -maxdepth 1 -iname "$dll" -print -quit)" ] || missing+=("$dll")
done < <(find "$out" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-objdump -p {} + |
         sed -n 's/^\s*DLL Name: //p' | sort -fu)
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows-deploy: shipped files import DLLs that are not shipped: ${missing[*]}" >&2
  exit 1
fi
du -sh "$out" >&2
