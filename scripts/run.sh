#!/usr/bin/env bash
# Builds the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/program/quarvel "$@"
