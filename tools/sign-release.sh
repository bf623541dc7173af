#!/bin/sh
# Signs a program file for publication as an update. The publisher runs this
# with the private key they keep; the key never goes into the repository.
#
#   tools/sign-release.sh genkey KEY.pem   make a new Ed25519 key (mode 600) and
#                                          print the line for install.ini
#   tools/sign-release.sh pubkey KEY.pem   print the install.ini line again
#   tools/sign-release.sh sign KEY.pem PROGRAM OUT
#                                          write OUT = PROGRAM, its Ed25519
#                                          signature (64 bytes), "KVRLSIG1"
#
# Publish OUT under the program's own file name. Installations accept an
# update only when the signature verifies with their "publisherkey".
set -eu

usage() { echo "usage: $0 genkey KEY.pem | pubkey KEY.pem | sign KEY.pem PROGRAM OUT" >&2; exit 2; }

pubkey_line() {
    # The last 32 bytes of the DER public key are the raw Ed25519 key.
    printf 'publisherkey = %s\n' "$(openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0)"
}

[ $# -ge 2 ] || usage
command=$1
key=$2
case "$command" in
genkey)
    [ ! -e "$key" ] || { echo "$key exists; not overwritten" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ED25519 -out "$key")
    pubkey_line "$key"
    ;;
pubkey)
    pubkey_line "$key"
    ;;
sign)
    [ $# -eq 4 ] || usage
    program=$3
    out=$4
    [ -s "$program" ] || { echo "$program is empty or missing" >&2; exit 1; }
    tmp=$(mktemp "${out}.XXXXXX")
    trap 'rm -f "$tmp" "$tmp.sig"' EXIT
    openssl pkeyutl -sign -inkey "$key" -rawin -in "$program" -out "$tmp.sig"
    [ "$(wc -c < "$tmp.sig")" -eq 64 ] || { echo "not an Ed25519 key: $key" >&2; exit 1; }
    cat "$program" "$tmp.sig" > "$tmp"
    printf 'KVRLSIG1' >> "$tmp"
    chmod 755 "$tmp"
    mv -f "$tmp" "$out"
    ;;
*)
    usage
    ;;
esac
