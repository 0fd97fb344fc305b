#!/usr/bin/env bash
# The release archive as a packager makes it, from a clean commit of the
# working tree: two runs give the same zip, under one top folder, its text in
# CRLF; a modified tree is refused, or marked as not a release on request;
# signing with a throwaway certificate and a timestamp authority on the
# loopback address gives timestamped DLLs whose sections and exports are
# those of the unsigned ones, in a zip of their own, with the files named
# from where the command was typed; bad certificates, keys and timestamp
# servers, and timestamps that do not verify, are refused with nothing
# written; cmake --install puts the licence and notice beside the
# documentation. The archive's 64-bit DLL, built in another folder from
# another copy of the sources, has the bytes of the checkout's own build.
#   dist_test.sh SOURCE_DIR OBJDUMP BUILT_X64_DLL
#   (OBJDUMP: one that reads 32-bit and 64-bit PE files)
set -u
source_dir=$1 objdump=$2 built_x64=$3
source "$(dirname "$0")/../common/checks.sh"
tree=$work/tree
# The working tree as it stands, committed in a repository of its own.
mkdir "$tree"
git -C "$source_dir" ls-files -co --exclude-standard -z | (cd "$source_dir" && xargs -0 tar -cf - --) | tar -C "$tree" -xf -
git -C "$tree" init -q && git -C "$tree" add -A &&
    GIT_COMMITTER_DATE=2026-12-09T00:00:00Z GIT_AUTHOR_DATE=2026-12-09T00:00:00Z \
    git -C "$tree" -c user.name=test -c user.email=test@localhost commit -qm tree

dist() {  # dist OUT_DIR [ARG...]: ./dev dist into OUT_DIR, output in $work/log
    local out=$1
    shift
    (cd "$tree" && HE_DIST_DIR=$out HE_DIST_BUILD=$work/builds ./dev dist "$@") >"$work/log" 2>&1
}
refused() {  # refused DESCRIPTION ARG...: exit 2, one line, nothing written
    local what=$1
    shift
    dist "$work/bad" "$@"
    local status=$?
    ok "$what: exit status 2" [ "$status" -eq 2 ]
    ok "$what: says why in one line" [ "$(grep -c '^dev: ' "$work/log")" -eq 1 ]
    ok "$what: nothing written" [ ! -e "$work/bad" ]
}

version=$(sed -nE 's/^project\(DLLTranslation_HE VERSION ([0-9.]+).*/\1/p' "$tree/CMakeLists.txt")
name=DLLTranslation_HE-$version
zip=$name.zip

ok "first run" dist "$work/one"
ok "the archive's entries, in order, in one folder" [ "$(unzip -Z1 "$work/one/$zip" | tr '\n' ' ')" = \
    "$name/LICENSE $name/NOTICE $name/README.txt $name/SHA256SUMS $name/x64/DLLTranslation_HE.dll $name/x86/DLLTranslation_HE.dll " ]
mkdir "$work/unsigned"
(cd "$work/unsigned" && unzip -q "$work/one/$zip")
files=$work/unsigned/$name
ok "the checksums hold" sh -c "cd '$files' && sha256sum --quiet -c SHA256SUMS"
ok "the x64 DLL built elsewhere is the checkout's, byte for byte" cmp "$files/x64/DLLTranslation_HE.dll" "$built_x64"
for f in LICENSE NOTICE README.txt SHA256SUMS; do
    ok "$f has CRLF line endings" [ "$(grep -c $'\r$' "$files/$f")" -eq "$(wc -l <"$files/$f")" ]
done
ok "README.txt names the version" grep -q "folder, $name" "$files/README.txt"

# A change that is not committed: refused, or marked as not a release.
echo "// changed" >>"$tree/src/entry.cpp"
refused "a modified tree"
ok "a modified tree: the change is named" grep -q 'src/entry.cpp' "$work/log"
ok "--allow-modified" dist "$work/modified" --allow-modified
mkdir "$work/modified-files"
(cd "$work/modified-files" && unzip -q "$work/modified/$name-modified.zip")
utf16() { perl -0777 -ne 'BEGIN { $s = join "", map { "$_\0" } split //, shift } exit(index($_, $s) < 0)' "$1" "$2"; }
ok "--allow-modified: the DLL says it is not a release" \
    utf16 "$version (modified, not a release)" "$work/modified-files/$name-modified/x86/DLLTranslation_HE.dll"
git -C "$tree" checkout -q src/entry.cpp

# A throwaway certificate, another key that does not belong to it, and a
# timestamp authority whose certificate a test CA issued.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
    -subj "/CN=DLLTranslation_HE test" 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/other.pem" 2>/dev/null
echo "not a certificate" >"$work/junk.pem"
cat >"$work/tsa.cnf" <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/tsa.serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
[ tsa_cert ]
basicConstraints = critical,CA:false
extendedKeyUsage = critical,timeStamping
keyUsage = critical,digitalSignature
EOF
echo 01 >"$work/tsa.serial"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/tsa-ca.key" -out "$work/tsa-ca.pem" -days 2 -subj "/CN=test TSA CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$work/tsa.key" -out "$work/tsa.csr" -subj "/CN=test TSA" 2>/dev/null
openssl x509 -req -in "$work/tsa.csr" -CA "$work/tsa-ca.pem" -CAkey "$work/tsa-ca.key" -CAcreateserial \
    -out "$work/tsa.pem" -days 2 -extfile "$work/tsa.cnf" -extensions tsa_cert 2>/dev/null
serve() {  # serve [--junk|--replay|--other-digest]: a timestamp server on loopback; its port in $port, its process in $tsa
    : >"$work/port"
    python3 "$(dirname "$0")/tsa_server.py" "$work/tsa.cnf" "$work/tsa.key" "$work/tsa.pem" "$@" >"$work/port" 2>/dev/null &
    tsa=$!
    for _ in $(seq 100); do
        [ -s "$work/port" ] && break
        sleep 0.1
    done
    port=$(head -n 1 "$work/port")
}
stop() { kill "$tsa" 2>/dev/null; wait "$tsa" 2>/dev/null; }
serve
# From another folder than the checkout, every file named relative to it.
ok "signed and timestamped run, files named from where it was typed" sh -c "cd '$work' && HE_DIST_DIR=signed HE_DIST_BUILD=builds '$tree/dev' dist \
    --sign cert.pem key.pem --timestamp http://127.0.0.1:$port --timestamp-ca tsa-ca.pem >'$work/log' 2>&1"
ok "a run from clean and one rebuilding what changed give the same zip, and signing keeps it" cmp "$work/signed/$zip" "$work/one/$zip"
mkdir "$work/signed-files"
(cd "$work/signed-files" && unzip -q "$work/signed/$name-signed.zip")
exports() { "$objdump" -p "$1" | sed -n '/^There is an export table/,$p'; }
for arch in x86 x64; do
    signed=$work/signed-files/$name/$arch/DLLTranslation_HE.dll unsigned=$files/$arch/DLLTranslation_HE.dll
    ok "$arch signature verifies" sh -c "osslsigncode verify -CAfile '$work/cert.pem' -TSA-CAfile '$work/tsa-ca.pem' -in '$signed' >'$work/verify' 2>&1"
    ok "$arch signature's timestamp verifies" "$work/builds/build-tools/timestamp_check" signed "$signed" "$work/tsa-ca.pem"
    sections=$("$objdump" -h "$unsigned" | tail -n +3)
    ok "$arch sections read" grep -q '\.rdata' <<<"$sections"
    ok "$arch sections unchanged by signing" [ "$("$objdump" -h "$signed" | tail -n +3)" = "$sections" ]
    ok "$arch exports read" grep -q GetCompatibility <<<"$(exports "$unsigned")"
    ok "$arch exports unchanged by signing" [ "$(exports "$signed")" = "$(exports "$unsigned")" ]
done

# Timestamps that do not verify: one replayed from an earlier request (the
# check before the build passes; the DLLs' do not), one for another digest,
# one from an authority the system's CAs do not vouch for; and a password in
# the URL, refused without being repeated.
timestamp=(--sign "$work/cert.pem" "$work/key.pem" --timestamp "http://127.0.0.1:$port")
refused "a timestamp authority the system's CAs do not vouch for" "${timestamp[@]}"
ok "a timestamp authority the system's CAs do not vouch for: why" grep -q "does not verify against /etc/ssl/certs/ca-certificates.crt: certificate verify error" "$work/log"
refused "a password in the timestamp URL" --sign "$work/cert.pem" "$work/key.pem" --timestamp "http://user:s3cret@127.0.0.1:$port"
ok "a password in the timestamp URL: not repeated" sh -c "! grep -q s3cret '$work/log'"
stop
serve --other-digest
timestamp=(--sign "$work/cert.pem" "$work/key.pem" --timestamp "http://127.0.0.1:$port" --timestamp-ca "$work/tsa-ca.pem")
refused "a timestamp of another digest" "${timestamp[@]}"
ok "a timestamp of another digest: why" grep -q "the timestamp from .* does not verify .*: message imprint mismatch" "$work/log"
stop
serve --replay
timestamp=(--sign "$work/cert.pem" "$work/key.pem" --timestamp "http://127.0.0.1:$port" --timestamp-ca "$work/tsa-ca.pem")
refused "a replayed timestamp" "${timestamp[@]}"
ok "a replayed timestamp: why" grep -q "the timestamp on the signed x86 DLL does not verify .*: message imprint mismatch" "$work/log"
stop

# Bad certificates, keys and timestamp servers.
refused "missing certificate" --sign "$work/none.pem" "$work/key.pem"
refused "missing key" --sign "$work/cert.pem" "$work/none.pem"
refused "not a certificate" --sign "$work/junk.pem" "$work/key.pem"
refused "a key of another certificate" --sign "$work/cert.pem" "$work/other.pem"
refused "--sign without a key" --sign "$work/cert.pem"
refused "--timestamp without --sign" --timestamp http://127.0.0.1:9
refused "an unreachable timestamp server" --sign "$work/cert.pem" "$work/key.pem" --timestamp http://127.0.0.1:9
serve --junk
refused "a server that is no timestamp authority" --sign "$work/cert.pem" "$work/key.pem" --timestamp "http://127.0.0.1:$port"
stop

# cmake --install: the DLL, and the licence and notice beside the documentation.
# The x86 build the runs above kept.
ok "install" sh -c "cmake --install '$work/builds/build-x86' --prefix '$work/prefix' >/dev/null"
for f in bin/DLLTranslation_HE.dll share/doc/DLLTranslation_HE/LICENSE share/doc/DLLTranslation_HE/NOTICE; do
    ok "install writes $f" [ -f "$work/prefix/$f" ]
done
rm "$tree/LICENSE"
cmake --install "$work/builds/build-x86" --prefix "$work/prefix2" >"$work/log" 2>&1
ok "install without LICENSE fails" [ $? -ne 0 ]
ok "install without LICENSE names it" grep -q 'LICENSE is missing' "$work/log"
ok "install without LICENSE writes nothing" [ ! -e "$work/prefix2" ]

finish
