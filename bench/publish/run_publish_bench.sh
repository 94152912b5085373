#!/bin/bash
# Publishes a generated shop (PAGES pages of about 4 KB, PICTURES pictures of about 30 KB in
# the seven folders) to a local vsftpd with `quarvel-cli publish --no-build`, then again
# after 1 % of the files changed; in the same run lftp 4.9 mirrors the same folder into a
# second empty folder of the same server with one connection, then again comparing size
# and time (lftp's default) and size only. Passive mode, anonymous login (no system user).
# Usage: run_publish_bench.sh PATH-TO-quarvel-cli [PAGES] [PICTURES]
set -euo pipefail
cli=$1
pages=${2:-10000}
pictures=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT

program=$work/program
shop=$program/onlineshop
"$cli" --program-folder "$program" init --quiet
/usr/bin/python3 "$here/make_shop.py" create "$shop" "$pages" "$pictures"
files=$(find "$shop" -type f | wc -l)
megabytes=$(du -sm --apparent-size "$shop" | cut -f1)

# vsftpd wants its anonymous root to belong to root and a writable folder below it.
mkdir -p "$work/home/pub" "$work/empty"
chown ftp:ftp "$work/home/pub"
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
pasv_min_port=40000
pasv_max_port=44999
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
xferlog_enable=NO
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" > "$work/vsftpd.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  (echo > /dev/tcp/127.0.0.1/$port) 2>/dev/null && break
  sleep 0.1
done

for kv in "edFTPHost 127.0.0.1" "edFTPPort $port" "edFTPUser anonymous" "edFTPShopDir pub/quarvel" \
          "cbPassiveMode true"; do
  "$cli" --program-folder "$program" settings set $kv
done

publish() {
  echo bench | "$cli" --program-folder "$program" publish --no-build --password-stdin --quiet \
    > "$work/publish.out" 2> "$work/publish.err"
}
mirror() {  # extra mirror options
  lftp -u anonymous,bench -p "$port" -e "set ftp:passive-mode on; set net:max-retries 1; set cmd:fail-exit yes; \
    mirror -R --parallel=1 --no-perms --no-umask $* $shop pub/lftp; quit" 127.0.0.1 > /dev/null 2> "$work/lftp.err"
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

echo "shop: $files files, $megabytes MB; vsftpd on 127.0.0.1, passive, one connection"
echo "load average before the runs: $load"
printf '%-46s %16s %16s\n' "run (wall s / own CPU s)" quarvel lftp
row() { printf '%-46s %7s / %6s %7s / %6s\n' "$1" "$2" "$3" "$4" "$5"; }
row "first upload" "$ours_first" "$ours_first_cpu" "$lftp_first" "$lftp_first_cpu"
printf '%-46s %16.0f %16.0f\n' "  files/s" "$(awk "BEGIN{print $files / $ours_first}")" \
  "$(awk "BEGIN{print $files / $lftp_first}")"
row "nothing changed" "$ours_none" "$ours_none_cpu" "-" "-"
row "$changed changed (quarvel sent $sent), size+time" "$ours_second" "$ours_second_cpu" "$lftp_second" "$lftp_second_cpu"
row "  lftp size only (misses equal-size changes)" "-" "-" "$lftp_size_only" "$lftp_size_only_cpu"
printf 'first upload rate quarvel/lftp: %.2f; second run lftp(size+time)/quarvel: %.2f, lftp(size only)/quarvel: %.2f\n' \
  "$(awk "BEGIN{print $lftp_first / $ours_first}")" "$(awk "BEGIN{print $lftp_second / $ours_second}")" \
  "$(awk "BEGIN{print $lftp_size_only / $ours_second}")"
