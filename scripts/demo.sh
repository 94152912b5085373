#!/usr/bin/env bash
# The demo: builds the program, makes a demo program folder (build/demo) with the example
# catalogue, builds its online shop and starts the program on it. Without a display the
# shop is built headless and the path of its start page is printed.
#   scripts/demo.sh [STILVORLAGE]   (Fjord or Kontor; default Fjord)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
template=${1:-Fjord}

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
targets="quarvel-cli program_folder"
[ -n "${DISPLAY:-}" ] && targets="$targets quarvel"
cmake --build build -j"$(nproc)" --target $targets

# The demo folder is made anew every time; it never holds anything but the demo.
demo=$root/build/demo
rm -rf "$demo"
mkdir -p "$demo"
for entry in build/program/*; do
  case "$(basename "$entry")" in
    data|onlineshop|*.ini) ;;
    *) cp -a "$entry" "$demo/" ;;
  esac
done
"$demo/quarvel-cli" demo --source "$root/resources/demo" --template "$template"
"$demo/quarvel-cli" build --quiet

start=$demo/onlineshop/index.htm
if [ -n "${DISPLAY:-}" ] && [ -x "$demo/quarvel" ]; then
  echo "Onlineshop: $start"
  exec "$demo/quarvel"
fi
echo "Kein Bildschirm (DISPLAY ist leer): der Shop wurde ohne Fenster erzeugt."
echo "Startseite: $start"
