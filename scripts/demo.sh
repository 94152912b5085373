#!/usr/bin/env bash
# The demo: builds the program, makes a demo program folder (build/demo) with the example
# catalogue, builds its online shop and starts the program on it. Without a display the
# shop is built headless and the path of its start page is printed.
#   scripts/demo.sh [--neu] [STILVORLAGE]   (Fjord or Kontor; default Fjord)
# A demo folder that exists already keeps its catalogue, settings and shop (changes made
# in the program survive); --neu makes it anew from the example catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fresh=no
if [ "${1:-}" = "--neu" ]; then fresh=yes; shift; fi
template=${1:-Fjord}
case "$template" in
  Fjord|Kontor) ;;
  *) echo "Unbekannte Stilvorlage: $template (Fjord oder Kontor)" >&2; exit 2 ;;
esac

has_display=no
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then has_display=yes; fi

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
targets="quarvel-cli program_folder"
[ "$has_display" = yes ] && targets="$targets quarvel"
cmake --build build -j"$(nproc)" --target $targets

demo=$root/build/demo
[ "$fresh" = yes ] && rm -rf "$demo"
mkdir -p "$demo"
# Program files come from the program folder; the demo's data, settings and shop stay.
for entry in build/program/*; do
  case "$(basename "$entry")" in
    data|onlineshop|*.ini) ;;
    *) rm -rf "$demo/$(basename "$entry")"; cp -a "$entry" "$demo/" ;;
  esac
done
if [ ! -f "$demo/quarvel.ini" ]; then
  rm -rf "$demo/data" "$demo/onlineshop"
  "$demo/quarvel-cli" init --quiet
  "$demo/quarvel-cli" demo --source "$root/resources/demo" --template "$template"
fi
out=$("$demo/quarvel-cli" build --quiet)
echo "$out"
start=$(printf '%s\n' "$out" | sed -n 's/^Startseite: //p')

if [ "$has_display" = yes ] && [ -x "$demo/quarvel" ]; then
  echo "Das Programm startet mit dem Demokatalog; der Shop liegt in $demo/onlineshop/."
  exec "$demo/quarvel"
fi
echo "Kein Bildschirm (DISPLAY ist leer): der Shop wurde ohne Fenster erzeugt."
echo "Startseite: $start"
