#!/bin/bash
# Publishes a generated shop (PAGES pages of about 4 KB, PICTURES pictures of about 30 KB in
# the seven folders) to a local vsftpd with `quarvel-cli publish --no-build`, then again
# after 1 % of the files changed; in the same run lftp 4.9 mirrors the same folder into a
# second empty folder of the same server with one connection, then again comparing size
# and time (lftp's default) and size only, and quarvel sends the shop once more over FTPS
# into a third folder. Passive mode, anonymous login (no system user). The server has TLS
# on as a host would set it up (ssl_enable, a self-signed certificate, vsftpd's default
# require_ssl_reuse); anonymous sessions may use plain FTP or FTPS.
# Usage: run_publish_bench.sh PATH-TO-quarvel-cli [PAGES] [PICTURES]
set -euo pipefail
cli=$1
pages=${2:-10000}
pictures=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; [ -z "${KEEP_WORK:-}" ] && rm -rf "$work"' EXIT

program=$work/program
shop=$program/onlineshop
"$cli" --program-folder "$program" init --quiet
/usr/bin/python3 "$here/make_shop.py" create "$shop" "$pages" "$pictures"
files=$(find "$shop" -type f | wc -l)
megabytes=$(du -sm --apparent-size "$shop" | cut -f1)

# Passive ports below the ephemeral range: client and server share 127.0.0.1, and a port
# the client's closed data connections still hold would make vsftpd's bind fail.
# vsftpd wants its anonymous root to belong to root and a writable folder below it.
mkdir -p "$work/home/pub" "$work/empty"
chown ftp:ftp "$work/home/pub"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=127.0.0.1 -keyout "$work/key.pem" \
  -out "$work/cert.pem" 2> /dev/null
fingerprint=$(openssl x509 -noout -fingerprint -sha256 -in "$work/cert.pem" | cut -d= -f2)
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=YES
local_enable=NO
anon_root=$work/home
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
secure_chroot_dir=$work/empty
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=20000
pasv_max_port=32767
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
xferlog_enable=NO
ssl_enable=YES
allow_anon_ssl=YES
rsa_cert_file=$work/cert.pem
rsa_private_key_file=$work/key.pem
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" > "$work/vsftpd.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  (echo > /dev/tcp/127.0.0.1/$port) 2>/dev/null && break
  sleep 0.1
done

for kv in "edFTPHost 127.0.0.1" "edFTPPort $port" "edFTPUser anonymous" "edFTPShopDir pub/quarvel" \
          "cbPassiveMode true" "cbUseTLS false"; do
  "$cli" --program-folder "$program" settings set $kv
done

publish() {  # extra publish options
  echo bench | "$cli" --program-folder "$program" publish --no-build --password-stdin --quiet "$@" \
    > "$work/publish.out" 2> "$work/publish.err"
}
# set KEY VALUE: a setting of the program folder
set_setting() { "$cli" --program-folder "$program" settings set "$1" "$2"; }
mirror() {  # extra mirror options
  lftp -u anonymous,bench -p "$port" -e "set ftp:passive-mode on; set net:max-retries 1; set cmd:fail-exit yes; \
    set ftp:ssl-allow no; mirror -R --parallel=1 --no-perms --no-umask $* $shop pub/lftp; quit" 127.0.0.1 \
    > /dev/null 2> "$work/lftp.err"
}
# lftp over FTPS (data connections reuse the session, as vsftpd demands) into pub/lftp-ftps.
mirror_ftps() {
  lftp -u anonymous,bench -p "$port" -e "set ftp:passive-mode on; set net:max-retries 1; set cmd:fail-exit yes; \
    set ftp:ssl-force true; set ftp:ssl-allow-anonymous yes; set ftp:ssl-protect-data true; \
    set ssl:verify-certificate no; mirror -R --parallel=1 --no-perms --no-umask $shop pub/lftp-ftps; quit" \
    127.0.0.1 > /dev/null 2> "$work/lftp.err"
}
# timed NAME COMMAND...: wall time into NAME, the client's own CPU time (user + system)
# into NAME_cpu, since other work on the machine stretches the wall time of both clients.
TIMEFORMAT='%R %U %S'
timed() {
  local name=$1 t
  shift
  { time "$@" ; } 2> "$work/time"
  t=$(tail -1 "$work/time")
  printf -v "$name" '%s' "$(echo "$t" | cut -d' ' -f1)"
  printf -v "${name}_cpu" '%s' "$(echo "$t" | awk '{printf "%.3f", $2 + $3}')"
}

sync
load=$(cut -d' ' -f1-3 /proc/loadavg)
timed ours_first publish
timed lftp_first mirror
diff -r "$shop" "$work/home/pub/quarvel" > /dev/null || { echo "quarvel upload differs" >&2; exit 1; }
diff -r "$shop" "$work/home/pub/lftp" > /dev/null || { echo "lftp upload differs" >&2; exit 1; }

# Unchanged: what a publish costs when nothing is to be sent.
timed ours_none publish
grep -q "Gesendet: 0," "$work/publish.out" || { echo "unchanged run sent files" >&2; exit 1; }

sleep 1  # changed files get a later time than the first upload
changed=$(/usr/bin/python3 "$here/make_shop.py" change "$shop" 1)
timed ours_second publish
sent=$(sed -n 's/^Gesendet: \([0-9]*\),.*/\1/p' "$work/publish.out")
# Size only first: it passes over the changed files of equal size, so the size-and-time
# run after it still finds every change.
timed lftp_size_only mirror --ignore-time
timed lftp_second mirror
diff -r "$shop" "$work/home/pub/quarvel" > /dev/null || { echo "quarvel second run left differences" >&2; exit 1; }
diff -r "$shop" "$work/home/pub/lftp" > /dev/null || { echo "lftp second run left differences" >&2; exit 1; }

# The same shop over FTPS into a third folder of the same server; last, so that the plain
# runs above find only their own folder's entries in the upload log.
set_setting cbUseTLS true
set_setting edFTPShopDir pub/quarvel-ftps
timed ftps_first publish --trust-fingerprint "$fingerprint"
diff -r "$shop" "$work/home/pub/quarvel-ftps" > /dev/null || { echo "FTPS upload differs" >&2; exit 1; }
# lftp over FTPS is slow (minutes for the full shop); LFTP_FTPS=no leaves it out.
lftp_ftps_first=- lftp_ftps_first_cpu=-
if [ "${LFTP_FTPS:-yes}" != no ]; then
  timed lftp_ftps_first mirror_ftps
  diff -r "$shop" "$work/home/pub/lftp-ftps" > /dev/null || { echo "lftp FTPS upload differs" >&2; exit 1; }
fi
set_setting cbUseTLS false
set_setting edFTPShopDir pub/quarvel

echo "shop: $files files, $megabytes MB; vsftpd on 127.0.0.1, passive, one connection"
echo "load average before the runs: $load"
printf '%-46s %16s %16s\n' "run (wall s / own CPU s)" quarvel lftp
row() { printf '%-46s %7s / %6s %7s / %6s\n' "$1" "$2" "$3" "$4" "$5"; }
row "first upload" "$ours_first" "$ours_first_cpu" "$lftp_first" "$lftp_first_cpu"
printf '%-46s %16.0f %16.0f\n' "  files/s" "$(awk "BEGIN{print $files / $ours_first}")" \
  "$(awk "BEGIN{print $files / $lftp_first}")"
row "first upload over FTPS" "$ftps_first" "$ftps_first_cpu" "$lftp_ftps_first" "$lftp_ftps_first_cpu"
rate() { [ "$1" = - ] && echo - || awk "BEGIN{printf \"%.0f\", $files / $1}"; }
printf '%-46s %16s %16s\n' "  files/s" "$(rate "$ftps_first")" "$(rate "$lftp_ftps_first")"
row "nothing changed" "$ours_none" "$ours_none_cpu" "-" "-"
row "$changed changed (quarvel sent $sent), size+time" "$ours_second" "$ours_second_cpu" "$lftp_second" "$lftp_second_cpu"
row "  lftp size only (misses equal-size changes)" "-" "-" "$lftp_size_only" "$lftp_size_only_cpu"
printf 'first upload rate quarvel/lftp: %.2f; second run lftp(size+time)/quarvel: %.2f, lftp(size only)/quarvel: %.2f\n' \
  "$(awk "BEGIN{print $lftp_first / $ours_first}")" "$(awk "BEGIN{print $lftp_second / $ours_second}")" \
  "$(awk "BEGIN{print $lftp_size_only / $ours_second}")"
ratio() { [ "$2" = - ] && echo - || awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
echo "FTPS/plain files/s, first upload: quarvel $(ratio "$ours_first" "$ftps_first"), lftp $(ratio "$lftp_first" "$lftp_ftps_first")"
