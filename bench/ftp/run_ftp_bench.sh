#!/bin/bash
# Uploads 500 small files and one 20 MB file to a local pyftpdlib, once with the program's
# FTP client and once with lftp (one connection each), in passive and active mode, and
# prints the best of three times and the ratio lftp time / our time (above 1: we are
# faster). The server is Python, so the figures include its cost for both clients alike.
# Then the same uploads over explicit TLS (FTPS) against pyftpdlib with TLS, our client
# against lftp and against our own plain-FTP time, and the checksum speed of the upload log.
# Usage: run_ftp_bench.sh PATH-TO-quarvel_bench_ftp PATH-TO-quarvel_bench_checksum
#                         [SMALL-FILES] [BIG-MB] [ROUNDS]
set -euo pipefail
bench=$1
checksum=$2
small=${3:-500}
bigmb=${4:-20}
rounds=${5:-3}
here=$(dirname "$0")
work=$(mktemp -d)
tls_server=
trap 'kill $server $tls_server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/small" "$work/big"
for i in $(seq 1 "$small"); do head -c 4096 /dev/urandom > "$work/small/page$i.html"; done
head -c $((bigmb * 1024 * 1024)) /dev/urandom > "$work/big/big.bin"

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$work/home" -u bench -P bench -r 62000-62999 \
  > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  (echo > /dev/tcp/127.0.0.1/$port) 2>/dev/null && break
  sleep 0.1
done

now() { date +%s.%N; }
lftp_upload() {  # local-folder remote-folder passive(on|off)
  lftp -u bench,bench -p "$port" -e "set ftp:passive-mode $3; set net:max-retries 1; set cmd:fail-exit yes; \
    mirror -R --parallel=1 --no-perms --no-umask $1 $2; quit" 127.0.0.1 > /dev/null
}

declare -A plain
printf '%-8s %-20s %10s %10s %8s\n' mode case quarvel_s lftp_s ratio
for mode in passive active; do
  onoff=$([ $mode = passive ] && echo on || echo off)
  for case in small big; do
    label=$([ $case = small ] && echo "$small x 4 KB" || echo "1 x $bigmb MB")
    ours=999999; theirs=999999
    for round in $(seq "$rounds"); do
      t=$("$bench" 127.0.0.1 "$port" bench bench "$work/$case" "q-$mode-$case-$round" $mode | cut -d' ' -f1)
      ours=$(awk "BEGIN{print ($t < $ours) ? $t : $ours}")
      t0=$(now); lftp_upload "$work/$case" "l-$mode-$case-$round" $onoff; t1=$(now)
      theirs=$(awk "BEGIN{t = $t1 - $t0; print (t < $theirs) ? t : $theirs}")
    done
    files=("$work/$case"/*)
    first=$(basename "${files[0]}")
    for side in q l; do
      cmp -s "$work/$case/$first" "$work/home/$side-$mode-$case-1/$first" || { echo "upload $side-$mode-$case-1 differs" >&2; exit 1; }
    done
    printf '%-8s %-20s %10.3f %10.3f %8.2f\n' $mode "$label" "$ours" "$theirs" "$(awk "BEGIN{print $theirs / $ours}")"
    plain[$mode-$case]=$ours
  done
done

# FTPS: a self-signed certificate, accepted by its fingerprint (ours) or unchecked (lftp).
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
fingerprint=$(openssl x509 -noout -fingerprint -sha256 -in "$work/cert.pem" | cut -d= -f2)
mkdir -p "$work/tlshome"
/usr/bin/python3 "$here/../../tests/publish/tls_ftp_server.py" --home "$work/tlshome" --cert "$work/cert.pem" \
  --key "$work/key.pem" --port-file "$work/tlsport" --log "$work/tls.log" --lifetime 3600 > /dev/null 2>&1 &
tls_server=$!
for _ in $(seq 50); do [ -f "$work/tlsport" ] && break; sleep 0.1; done
tlsport=$(cat "$work/tlsport")
echo
printf '%-8s %-20s %10s %10s %8s %12s\n' mode "case (FTPS)" quarvel_s lftp_s ratio "FTPS/plain"
for mode in passive active; do
  onoff=$([ $mode = passive ] && echo on || echo off)
  for case in small big; do
    label=$([ $case = small ] && echo "$small x 4 KB" || echo "1 x $bigmb MB")
    ours=999999; theirs=999999
    for round in $(seq "$rounds"); do
      t=$("$bench" 127.0.0.1 "$tlsport" alice secret "$work/$case" "q-$mode-$case-$round" $mode "$fingerprint" | cut -d' ' -f1)
      ours=$(awk "BEGIN{print ($t < $ours) ? $t : $ours}")
      t0=$(now)
      lftp -u alice,secret -p "$tlsport" -e "set ftp:passive-mode $onoff; set ftp:ssl-force true; \
        set ftp:ssl-protect-data true; set ssl:verify-certificate no; set net:max-retries 1; set cmd:fail-exit yes; \
        mirror -R --parallel=1 --no-perms --no-umask $work/$case l-$mode-$case-$round; quit" 127.0.0.1 > /dev/null
      t1=$(now)
      theirs=$(awk "BEGIN{t = $t1 - $t0; print (t < $theirs) ? t : $theirs}")
    done
    files=("$work/$case"/*)
    first=$(basename "${files[0]}")
    cmp -s "$work/$case/$first" "$work/tlshome/q-$mode-$case-1/$first" || { echo "FTPS upload differs" >&2; exit 1; }
    printf '%-8s %-20s %10.3f %10.3f %8.2f %12.2f\n' $mode "$label" "$ours" "$theirs" \
      "$(awk "BEGIN{print $theirs / $ours}")" "$(awk "BEGIN{print ${plain[$mode-$case]} / $ours}")"
  done
done
echo "(FTPS/plain: our plain time / our FTPS time, i.e. FTPS speed as a share of plain FTP)"

echo
echo "upload log checksum, $bigmb MB file from the page cache: $("$checksum" "$work/big/big.bin") GB/s"
