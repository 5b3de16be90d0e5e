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
cd ..

# Then each fuzz target for a minute (its own clang build in build-fuzz/), and the whole
# suite again built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, last,
# so that CI's closing lines are that run's ctest summary. On two cores all of this takes
# about an hour; docs/PERFORMANCE.md has the measured steps.
./scripts/fuzz.sh 60
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_SANITIZE=ON
cmake --build build-asan -j"$jobs"
cd build-asan
# Leaks inside system libraries that keep process-wide state are not ours to fix. The window
# smoke and window mode tests are left to the normal run: under Xvfb they leak inside the X
# libraries that SDL loads and unloads itself, whose frames the leak checker cannot name.
export LSAN_OPTIONS=suppressions=$PWD/../fuzz/lsan.supp:print_suppressions=0
xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j"$jobs" --timeout 600 \
    -E '^(WindowSmokeTest|WindowModeTest)\.'
