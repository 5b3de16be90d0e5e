#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open a window get a
# virtual X display from xvfb-run; audio falls back to SDL's dummy driver.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
cd build
xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j"$jobs" --timeout 600
