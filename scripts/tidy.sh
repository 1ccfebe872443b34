#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of the
# program, the driver, the tool, their shared storage and grids libraries and the print library, as a configured build tree compiles them
# (its compile_commands.json); any warning fails.
#   bash scripts/tidy.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$root/(src|driver|tools|storage|grids|print)/"
