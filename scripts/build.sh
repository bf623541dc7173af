#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh [release|debug|asan|fuzz|windows|deb] [ninja targets...]
# deb builds the release flavour's two programs and packages them as
# build/kvorlan_<version>_amd64.deb (scripts/deb-package.sh).
# windows cross-builds Kvorlan.exe and kvorlan-calc.exe into build-windows/
# with mingw-w64, against the libraries scripts/windows-deps.sh builds once per
# machine, puts the DLLs they need beside them (build-windows/bin) and packs
# that folder as build-windows/Kvorlan-<version>-setup.exe and -portable.zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The compiler cache keys paths inside the checkout relative to it, so that a
# fresh clone elsewhere on the machine reuses what an earlier one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
flavour=${1:-release}
shift || true

if [ "$flavour" = deb ]; then
  "$root/scripts/build.sh" release kvorlan kvorlan-calc
  exec "$root/scripts/deb-package.sh" "$root/build"
fi

case "$flavour" in
  release) dir=build;      opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVORLAN_WERROR=ON) ;;
  debug)   dir=build-debug; opts=(-DCMAKE_BUILD_TYPE=Debug -DKVORLAN_WERROR=ON) ;;
  asan)    dir=build-asan; opts=(-DCMAKE_BUILD_TYPE=Debug -DKVORLAN_WERROR=ON -DKVORLAN_SANITIZE=ON -DKVORLAN_BENCH=OFF) ;;
  fuzz)    dir=build-fuzz; opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVORLAN_FUZZ=ON -DKVORLAN_TESTS=OFF -DKVORLAN_BENCH=OFF
                                 -DCMAKE_CXX_COMPILER=clang++) ;;
  windows) dir=build-windows ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac

if [ "$flavour" = windows ]; then
  prefixes=$("$root/scripts/windows-deps.sh")
  IFS=';' read -r qt_prefix xlsx_prefix _ _ libpq_prefix psql_prefix <<<"$prefixes"
  # The tests are built too (not by default): ctest runs them under Wine.
  opts=(-DCMAKE_BUILD_TYPE=Release -DKVORLAN_WERROR=ON -DKVORLAN_BENCH=OFF -DKVORLAN_TESTS=ON
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "-DKVORLAN_WINDOWS_PREFIX=$prefixes"
        -DOPENSSL_USE_STATIC_LIBS=TRUE
        "-DCMAKE_CROSSCOMPILING_EMULATOR=env;KVORLAN_QT_PREFIX=$qt_prefix;$root/scripts/wine-run.sh")
  # Only the cross-built libraries' pkg-config files count.
  export PKG_CONFIG_LIBDIR=$xlsx_prefix/lib/pkgconfig:$qt_prefix/lib/pkgconfig PKG_CONFIG_PATH=
  if command -v ccache >/dev/null 2>&1; then opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$root/$dir" -G Ninja "${opts[@]}" >/dev/null
  [ $# -gt 0 ] || set -- kvorlan kvorlan-calc
  cmake --build "$root/$dir" -- "$@"
  "$root/scripts/windows-deploy.sh" "$root/$dir" "$qt_prefix" "$libpq_prefix" "$psql_prefix"
  # The installer and the portable zip of the deployed folder.
  "$root/scripts/windows-package.sh" "$root/$dir"
  exit 0
fi

# A compiler cache, when the machine has one, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1; then opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$root/$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$root/$dir" -- "$@"
