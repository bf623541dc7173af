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
# The server takes TLS (ssl=on) besides plain connections, with a certificate
# for 127.0.0.1 (address and common name) signed by a throwaway authority made
# in DIR by the openssl command; a second authority made beside it signs
# nothing, for the tests that must see a server refused.
#
# The tests read KVORLAN_TEST_PG (the server's address, user kvorlan, no
# database: each test makes its own), KVORLAN_TEST_PGPASSWORD,
# KVORLAN_TEST_PG_DIR, KVORLAN_TEST_PG_CA (the authority's certificate) and
# KVORLAN_TEST_PG_OTHER_CA (the one that signed nothing). By hand:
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
# The authorities and the server's key and certificate, owned by the server's
# user (PostgreSQL takes a key file only when others cannot read it). The
# authorities' keys are not kept: nothing else is signed.
make_certificates() {
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  local ca=(-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign)
  local serial
  serial=0x$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
  # Chained by &&: errexit does not hold inside a list tested by ||.
  (
    umask 077 && cd "$dir" \
      && as_owner openssl req -x509 -days 30 "${ec[@]}" "${ca[@]}" -subj "/CN=Kvorlan test authority" \
        -keyout ca.key -out ca.crt \
      && as_owner openssl req -x509 -days 30 "${ec[@]}" "${ca[@]}" -subj "/CN=Kvorlan unrelated test authority" \
        -keyout other-ca.key -out other-ca.crt \
      && as_owner openssl req -new "${ec[@]}" -subj "/CN=127.0.0.1" -keyout server.key -out server.csr \
      && printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature,keyEncipherment \
        extendedKeyUsage=serverAuth subjectAltName=IP:127.0.0.1 | as_owner tee server.ext >/dev/null \
      && as_owner openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -set_serial "$serial" -days 30 \
        -extfile server.ext -out server.crt \
      && rm -f server.csr server.ext ca.key other-ca.key \
      && chmod 644 ca.crt other-ca.crt server.crt
  ) >"$dir/openssl.log" 2>&1 || {
    cat "$dir/openssl.log" >&2
    return 1
  }
  cat >>"$dir/data/postgresql.conf" <<CONF
ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'
CONF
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
  make_certificates
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' >"$dir/port"
  server_start
  cat >"$dir/env" <<ENV
export KVORLAN_TEST_PG=postgresql://127.0.0.1:$(cat "$dir/port")/?user=kvorlan
export KVORLAN_TEST_PGPASSWORD=$password
export KVORLAN_TEST_PG_DIR=$dir
export KVORLAN_TEST_PG_CA=$dir/ca.crt
export KVORLAN_TEST_PG_OTHER_CA=$dir/other-ca.crt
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
