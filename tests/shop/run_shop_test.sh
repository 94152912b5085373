#!/bin/bash
# run_shop_test.sh QUARVEL_CLI SOURCE_DIR WORK_DIR
# For each shipped style template: a fresh demo program folder, the shop built from it,
# every page checked with tidy, then the browser walk of shop_test.mjs against a local
# web server. Screenshots land in WORK_DIR/screenshots/<template>/.
set -euo pipefail
cli=$1 source=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"

# playwright-core, exactly as locked, in the build folder.
node_dir=$work/node
mkdir -p "$node_dir"
if ! cmp -s "$here/package-lock.json" "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

status=0
for template in Fjord Kontor; do
  folder=$work/program-$template
  rm -rf "$folder"
  mkdir -p "$folder/templates"
  cp -a "$source/resources/templates/." "$folder/templates/"
  "$cli" --program-folder "$folder" demo --source "$source/resources/demo" --template "$template"
  "$cli" --program-folder "$folder" build --quiet
  shop=$folder/onlineshop

  # Every generated page must pass tidy without errors and without warnings.
  shopt -s nullglob
  for page in "$shop"/*.htm "$shop"/*.html; do
    set +e
    out=$(tidy -q -e --show-warnings yes --input-encoding win1252 --gnu-emacs yes "$page" 2>&1)
    rc=$?
    set -e
    if [ $rc -ne 0 ]; then
      echo "tidy: Fehler oder Warnungen in $page"; echo "$out"; status=1
    fi
  done
  for xml in "$shop"/xml/*.xml; do
    /usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$xml" || { echo "XML fehlerhaft: $xml"; status=1; }
  done

  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$shop" > "$work/server-$template.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$port" 2>/dev/null && break
    sleep 0.1
  done
  PLAYWRIGHT_DIR=$node_dir/node_modules node "$here/shop_test.js" "http://127.0.0.1:$port/" "$work/screenshots/$template" "$template" || status=1
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
done
exit $status
