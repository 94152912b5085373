#!/bin/bash
# update_pictures.sh WORK_DIR
# After the browser walk (ctest -R shop_browser): the preview picture of each shipped style
# template from its start page, and one screenshot each of the start, a catalogue and the
# order page (desktop width) of the first template into docs/ as PNG.
set -euo pipefail
work=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
shots=$work/screenshots
convert=/usr/bin/convert
for template in Fjord Kontor; do
  "$convert" "$shots/$template/preview.png" -resize 640x450 -strip -quality 85 \
    "$source/resources/templates/$template/preview.jpg"
done
mkdir -p "$source/docs"
for page in start catalogue order; do
  "$convert" "$shots/Fjord/$page-desktop.png" -strip "$source/docs/$page.png"
done
echo "Vorschaubilder und Bildschirmfotos erneuert."
