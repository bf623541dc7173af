#!/usr/bin/env bash
# A private PostgreSQL server for the journal's tests, in a folder of its own
# on a free loopback port. Run as root (as CI does), the server runs as the
# unprivileged user nobody, since PostgreSQL refuses to run as root.
#
#   scripts/pg-test-server.sh start DIR   initdb in DIR, start; writes DIR/env
#                                         and prints the lines to source
#   scripts/pg-test-server.sh stop DIR    stops the server and removes DIR
#   scripts/pg-test-server.sh halt DIR    stops the server, keeps DIR
#   scripts/pg-test-server.sh resume DIR  starts it again on the same port
#
# The tests read KVORLAN_TEST_PG (the server's address, user kvorlan, no
# database: each test makes its own), KVORLAN_TEST_PGPASSWORD and
# KVORLAN_TEST_PG_DIR. By hand:
#   scripts/pg-test-server.sh start /tmp/kvpg && . /tmp/kvpg/env
#   build/tests/kvorlan_tests --gtest_filter='Server*'
#   scripts/pg-test-server.sh stop /tmp/kvpg
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|halt|resume DIR" >&2
  exit 2
fi
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ]; then
  echo "no PostgreSQL server installed (Debian package postgresql)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  else
    "$@"
  fi
}
server_start() {
  local port
  port=$(cat "$dir/port")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c fsync=off -c max_connections=60" \
    start >/dev/null
}
case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$dir"
  chmod 700 "$dir"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  (umask 077 && printf '%s\n' "$password" >"$dir/pwfile")
  [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$dir/pwfile"
  as_owner "$bindir/initdb" -D "$dir/data" -U kvorlan --auth=scram-sha-256 --pwfile="$dir/pwfile" \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  rm -f "$dir/pwfile"
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' >"$dir/port"
  server_start
  cat >"$dir/env" <<ENV
export KVORLAN_TEST_PG=postgresql://127.0.0.1:$(cat "$dir/port")/?user=kvorlan
export KVORLAN_TEST_PGPASSWORD=$password
export KVORLAN_TEST_PG_DIR=$dir
ENV
  chmod 644 "$dir/env"
  cat "$dir/env"
  ;;
halt)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
resume)
  server_start
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop|halt|resume DIR" >&2
  exit 2
  ;;
esac
