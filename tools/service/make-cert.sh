#!/bin/sh
# make-cert.sh OUTDIR: writes a throwaway self-signed certificate for the local stand-in service,
# OUTDIR/cert.pem and OUTDIR/key.pem. Only the local variant of the program trusts it.
set -eu

if [ "$#" -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
outdir=$1
mkdir -p "$outdir"

# Write into temporaries first so that an interrupted run never leaves a key without its
# certificate (the build only regenerates when a file is missing).
umask 077
tmp_key="$outdir/.key.pem.$$"
tmp_cert="$outdir/.cert.pem.$$"
trap 'rm -f "$tmp_key" "$tmp_cert"' EXIT

# 825 days at most: macOS refuses TLS server certificates that are valid for longer, also under an
# anchor of the program's own (the Mac build of the local variant).
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$tmp_key" -out "$tmp_cert" -days 825 -sha256 \
  -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
  -addext "basicConstraints=critical,CA:FALSE" \
  -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=serverAuth" \
  2>/dev/null </dev/null

chmod 600 "$tmp_key"
chmod 644 "$tmp_cert"
mv -f "$tmp_key" "$outdir/key.pem"
mv -f "$tmp_cert" "$outdir/cert.pem"
