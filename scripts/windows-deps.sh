#!/usr/bin/env bash
# Cross-builds, from Debian's own source packages, the Windows libraries the
# Windows build links against (SQLite, libcrypto, then Qt's base modules), into a cache
# outside the repository keyed by the packages' versions, so that a fresh clone
# on the same machine reuses it. Prints the prefixes to build against as a
# CMake list: Qt with SQLite first, then libxlsxwriter, GoogleTest, OpenSSL,
# libpq (PostgreSQL's client library, TLS by that OpenSSL) and Qt's PostgreSQL
# driver plugin built against it.
#   KVORLAN_WINDOWS_CACHE (default /var/cache/kvorlan-windows) holds the cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${KVORLAN_WINDOWS_CACHE:-/var/cache/kvorlan-windows}
jobs=$(nproc)

packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev tcl cmake ninja-build
          qt6-base-dev-tools xz-utils nsis wine64 fonts-wine locales
          fonts-dejavu-core qt6-translations-l10n
          xdotool x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine runs the tests in the Russian locale (code page 1251, as on a Russian
# Windows); it needs the system's UTF-8 locale of that name for Cyrillic file names.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# Source packages come through a private apt configuration, so the system's
# own source lists stay as they are.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1 > "$apt_dir/mirror" || true
mirror=$(cat "$apt_dir/mirror"); mirror=${mirror:-http://deb.debian.org/debian}
cat > "$apt_dir/sources.list" <<LIST
deb-src $mirror bookworm main
deb-src $mirror bookworm-updates main
deb-src ${mirror%/debian}/debian-security bookworm-security main
LIST
cat > "$apt_dir/apt.conf" <<CONF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "-";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
CONF
export APT_CONFIG=$apt_dir/apt.conf

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
src_version() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1; }
if [ -z "$(ls "$apt_dir/lists" | grep -i sources || true)" ]; then apt-get update -qq; fi
sqlite_version=$(src_version sqlite3)
key="qt-${qt_version}_sqlite-${sqlite_version}"
prefix=$cache/$key
xlsx_version=$(src_version libxlsxwriter)
xlsx_prefix=$cache/libxlsxwriter-$xlsx_version
gtest_version=$(src_version googletest)
gtest_prefix=$cache/googletest-$gtest_version
# OpenSSL: the archive lists versions its security mirror may no longer
# serve, so the newest one already built here, else the newest one that
# downloads, is taken.
openssl_versions=$(apt-cache showsrc openssl 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr)
openssl_version=""
for v in $openssl_versions; do
  if [ -f "$cache/openssl-$v/.complete" ]; then openssl_version=$v; break; fi
done
# libpq: as with OpenSSL, the newest version already built, else the newest
# whose source downloads.
pg_versions=$(apt-cache showsrc postgresql-15 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr)
pg_version=""
for v in $pg_versions; do
  if [ -f "$cache/libpq-$v/.complete" ]; then pg_version=$v; break; fi
done
psql_prefix() { echo "$cache/qsqlpsql-${qt_version}_libpq-$1"; }
if [ -f "$prefix/.complete" ] && [ -f "$xlsx_prefix/.complete" ] && [ -f "$gtest_prefix/.complete" ] \
   && [ -n "$openssl_version" ] && [ -n "$pg_version" ] && [ -f "$(psql_prefix "$pg_version")/.complete" ]; then
  echo "$prefix;$xlsx_prefix;$gtest_prefix;$cache/openssl-$openssl_version;$cache/libpq-$pg_version;$(psql_prefix "$pg_version")"
  exit 0
fi
started=$(date +%s)
mkdir -p "$prefix"

cd "$cache/src"
fetch() { # source package and version: unpacked once
  local dir=$cache/src/$1-$2
  if [ ! -d "$dir" ]; then
    apt-get source -qq --download-only "$1=$2" >&2
    dpkg-source -q -x "$1_${2#*:}.dsc" "$dir" >&2
  fi
  echo "$dir"
}

# SQLite: the amalgamation made on the host, compiled for Windows as one DLL
# (libsqlite3-0.dll) with its import library. The program registers SQL
# functions on the connection that Qt's SQLite plugin opened, so the plugin and
# the program must share one SQLite: both link this DLL, never a static copy.
if [ ! -f "$prefix/lib/libsqlite3.dll.a" ] || [ ! -f "$prefix/bin/libsqlite3-0.dll" ]; then
  sqlite_src=$(fetch sqlite3 "$sqlite_version")
  (cd "$sqlite_src" && { [ -f sqlite3.c ] || { ./configure -q >/dev/null && make -s sqlite3.c >/dev/null; }; })
  mkdir -p "$prefix/lib" "$prefix/bin" "$prefix/include"
  x86_64-w64-mingw32-gcc-posix -O2 -shared -static-libgcc -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_OMIT_LOAD_EXTENSION '-DSQLITE_API=__declspec(dllexport)' "$sqlite_src/sqlite3.c" \
    -o "$prefix/bin/libsqlite3-0.dll" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
  cp "$sqlite_src/sqlite3.h" "$sqlite_src/sqlite3ext.h" "$prefix/include/"
fi

# libxlsxwriter (its own minizip, the mingw zlib) and GoogleTest, static, each
# in a prefix of its own keyed by its version.
if [ ! -f "$xlsx_prefix/.complete" ]; then
  xlsx_src=$(fetch libxlsxwriter "$xlsx_version")
  cmake -S "$xlsx_src" -B "$cache/build/libxlsxwriter-$xlsx_version" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$xlsx_prefix" -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >"$cache/build/libxlsxwriter-configure.log" 2>&1 \
    || { tail -40 "$cache/build/libxlsxwriter-configure.log" >&2; exit 1; }
  cmake --build "$cache/build/libxlsxwriter-$xlsx_version" --parallel "$jobs" >/dev/null
  cmake --install "$cache/build/libxlsxwriter-$xlsx_version" >/dev/null
  touch "$xlsx_prefix/.complete"
fi
if [ ! -f "$gtest_prefix/.complete" ]; then
  gtest_src=$(fetch googletest "$gtest_version")
  cmake -S "$gtest_src" -B "$cache/build/googletest-$gtest_version" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF \
    >"$cache/build/googletest-configure.log" 2>&1 || { tail -40 "$cache/build/googletest-configure.log" >&2; exit 1; }
  cmake --build "$cache/build/googletest-$gtest_version" --parallel "$jobs" >/dev/null
  cmake --install "$cache/build/googletest-$gtest_version" >/dev/null
  touch "$gtest_prefix/.complete"
fi

# libcrypto, static (the update's Ed25519 signature check), without the TLS
# library, the programs or the loadable modules.
if [ -z "$openssl_version" ]; then
  for v in $openssl_versions; do
    if [ -d "$cache/src/openssl-$v" ] || apt-get source -qq --download-only "openssl=$v" >&2; then
      openssl_version=$v
      break
    fi
  done
  [ -n "$openssl_version" ] || { echo "no openssl source package downloads" >&2; exit 1; }
  openssl_src=$(fetch openssl "$openssl_version")
  openssl_build=$cache/build/openssl-$openssl_version
  openssl_prefix=$cache/openssl-$openssl_version
  rm -rf "$openssl_build"
  mkdir -p "$openssl_build"
  (cd "$openssl_build" \
    && "$openssl_src/Configure" mingw64 --cross-compile-prefix=x86_64-w64-mingw32- no-shared no-module no-tests \
         no-asm no-engine no-dso no-ssl no-dtls --prefix="$openssl_prefix" --libdir=lib >configure.log 2>&1 \
    && make -j "$jobs" build_libs >make.log 2>&1 && make install_dev >install.log 2>&1) \
    || { tail -40 "$openssl_build"/*.log >&2; exit 1; }
  touch "$openssl_prefix/.complete"
fi

# Qt's base modules: what the program uses and nothing more.
if [ ! -f "$prefix/.complete" ]; then
  echo "Building Qt for Windows into $prefix (once per machine; hours on two cores)" >&2
  qt_src=$(fetch qt6-base "$qt_version")
  qt_build=$cache/build/qtbase-$qt_version
  cmake -S "$qt_src" -B "$qt_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DKVORLAN_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_opengl_desktop=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_system_zlib=OFF \
    -DFEATURE_system_libpng=OFF -DFEATURE_system_libjpeg=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    >"$cache/build/qtbase-configure.log" 2>&1 || { tail -40 "$cache/build/qtbase-configure.log" >&2; exit 1; }
  cmake --build "$qt_build" --parallel "$jobs" >"$cache/build/qtbase-build.log" 2>&1 || { tail -40 "$cache/build/qtbase-build.log" >&2; exit 1; }
  cmake --install "$qt_build" >/dev/null
  # A static SQLite of earlier runs of this script is not to be linked by anything.
  rm -f "$prefix/lib/libsqlite3.a"
  echo "$(( $(date +%s) - started ))" > "$prefix/.build-seconds"
  touch "$prefix/.complete"
fi

# libpq alone (with the pieces of src/common and src/port it links), one DLL
# with OpenSSL linked in statically, so TLS (the address's sslmode) works
# without OpenSSL DLLs beside it.
openssl_prefix=$cache/openssl-$openssl_version
if [ -z "$pg_version" ]; then
  for v in $pg_versions; do
    if [ -d "$cache/src/postgresql-15-$v" ] || apt-get source -qq --download-only "postgresql-15=$v" >&2; then
      pg_version=$v
      break
    fi
  done
  [ -n "$pg_version" ] || { echo "no postgresql-15 source package downloads" >&2; exit 1; }
  pg_src=$(fetch postgresql-15 "$pg_version")
  pg_build=$cache/build/postgresql-15-$pg_version
  libpq_prefix=$cache/libpq-$pg_version
  libpq_started=$(date +%s)
  rm -rf "$pg_build" "$libpq_prefix"
  mkdir -p "$pg_build"
  (cd "$pg_build" \
    && "$pg_src/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$libpq_prefix" \
         --without-readline --without-icu --without-zlib --with-ssl=openssl \
         CPPFLAGS="-I$openssl_prefix/include" LDFLAGS="-L$openssl_prefix/lib" LIBS="-lcrypt32 -lws2_32" \
         >configure.log 2>&1 \
    && grep -q '^#define USE_OPENSSL 1' src/include/pg_config.h \
    && make -j "$jobs" -C src/interfaces/libpq >make.log 2>&1) \
    || { tail -40 "$pg_build"/*.log >&2; exit 1; }
  mkdir -p "$libpq_prefix"/{bin,lib,include}
  cp "$pg_build/src/interfaces/libpq/libpq.dll" "$libpq_prefix/bin/"
  cp "$pg_build/src/interfaces/libpq/libpq.a" "$libpq_prefix/lib/libpq.dll.a"
  cp "$pg_src/src/interfaces/libpq/libpq-fe.h" "$pg_src/src/include/postgres_ext.h" \
     "$pg_build/src/include/pg_config_ext.h" "$pg_build/src/include/pg_config.h" "$libpq_prefix/include/"
  echo "$(( $(date +%s) - libpq_started ))" > "$libpq_prefix/.build-seconds"
  touch "$libpq_prefix/.complete"
fi
libpq_prefix=$cache/libpq-$pg_version

# Qt's PostgreSQL driver, built on its own from the base modules' source
# against the Qt above (which is not rebuilt), in a folder keyed by both.
psql_dir=$(psql_prefix "$pg_version")
if [ ! -f "$psql_dir/.complete" ]; then
  qt_src=$(fetch qt6-base "$qt_version")
  psql_build=$cache/build/qsqlpsql-${qt_version}_libpq-$pg_version
  psql_started=$(date +%s)
  rm -rf "$psql_build" "$psql_dir"
  cmake -S "$qt_src/src/plugins/sqldrivers" -B "$psql_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DKVORLAN_WINDOWS_PREFIX="$prefix;$libpq_prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DQt6_DIR="$prefix/lib/cmake/Qt6" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$psql_dir" -DPostgreSQL_ROOT="$libpq_prefix" \
    -DPostgreSQL_INCLUDE_DIR="$libpq_prefix/include" -DPostgreSQL_LIBRARY="$libpq_prefix/lib/libpq.dll.a" \
    -DFEATURE_sql_psql=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF \
    -DFEATURE_sql_ibase=OFF -DFEATURE_sql_db2=OFF -DFEATURE_sql_oci=OFF \
    >"$cache/build/qsqlpsql-configure.log" 2>&1 || { tail -40 "$cache/build/qsqlpsql-configure.log" >&2; exit 1; }
  cmake --build "$psql_build" --parallel "$jobs" >"$cache/build/qsqlpsql-build.log" 2>&1 \
    || { tail -40 "$cache/build/qsqlpsql-build.log" >&2; exit 1; }
  plugin=$(find "$psql_build" -name qsqlpsql.dll -print -quit)
  [ -n "$plugin" ] || { echo "the PostgreSQL driver plugin was not built" >&2; exit 1; }
  mkdir -p "$psql_dir/plugins/sqldrivers"
  cp "$plugin" "$psql_dir/plugins/sqldrivers/"
  echo "$(( $(date +%s) - psql_started ))" > "$psql_dir/.build-seconds"
  touch "$psql_dir/.complete"
fi
echo "$prefix;$xlsx_prefix;$gtest_prefix;$openssl_prefix;$libpq_prefix;$psql_dir"
