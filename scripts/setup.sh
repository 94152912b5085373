#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Idempotent: does nothing when everything is present, runs apt-get update at most once.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-translations-l10n libqt6opengl6-dev
  libsqlite3-dev sqlite3
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev zlib1g-dev
  pxlib-dev libgtest-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick poppler-utils libvips-tools
  python3-pyftpdlib python3-openssl vsftpd lftp curl openssl
  fonts-dejavu-core chromium chromium-driver xdg-utils tidy hugo
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
