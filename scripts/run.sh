#!/usr/bin/env bash
# The first command for a newcomer: installs what the machine lacks, builds the program,
# makes the demo program folder build/demo with the example catalogue, builds its online
# shop and starts the program on it. Without a display the shop is built headless with
# quarvel-cli and the path of its start page is printed.
#   scripts/run.sh [--neu] [STILVORLAGE]   (see scripts/demo.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec scripts/demo.sh "$@"
