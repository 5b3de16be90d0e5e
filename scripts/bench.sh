#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (optimised as the game is, no tests) and prints their
# CPU times as a table next to the budgets of docs/PERFORMANCE.md. Extra arguments go to the
# benchmark program (for example --benchmark_filter=Frame). BENCH_JOBS sets the build's
# parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${BENCH_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 8 ] && jobs=8
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_BENCHMARKS=ON \
    -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target tw-bench
# The start-up probe needs the whole shell; without it that row is left out.
probe=yes
cmake --build "$build" -j"$jobs" --target tw-startup-probe >"$build/probe-build.log" 2>&1 || probe=no

csv="$build/bench.csv"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bin/tw-bench" \
    --benchmark_format=csv --benchmark_min_time=0.5 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@" >"$csv" 2>"$build/bench.log" || {
    cat "$build/bench.log" >&2
    exit 1
}

# The median of five runs, in milliseconds of CPU, against its budget; the path search has
# none of its own (it runs inside the kernel step).
awk -F, '
    function budget(name) {
        if (name ~ /^BM_Frame\/scale:1/) return 2
        if (name ~ /^BM_KernelStep/) return 0.5
        if (name ~ /^BM_Level(Load|Restore)/) return 5
        return ""
    }
    function toMs(value, unit) {
        if (unit == "ns") return value / 1e6
        if (unit == "us") return value / 1e3
        if (unit == "s") return value * 1e3
        return value
    }
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $1 ~ /^"BM_.*_median"$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        # Hand-timed benchmarks report their thread CPU time as the manual time.
        t = (name ~ /manual_time/) ? $(col["real_time"]) : $(col["cpu_time"])
        ms = toMs(t, $(col["time_unit"]))
        b = budget(name)
        verdict = (b == "") ? "-" : (ms <= b ? "within" : "OVER")
        shown = name; sub(/\/manual_time/, "", shown)
        label = $(col["label"]); gsub(/"/, "", label)
        printf "| %-28s | %10.4f | %8s | %-6s | %s\n", shown, ms, (b == "" ? "-" : b), verdict, label
        if ($(col["error_occurred"]) == "true") printf "|   error: %s\n", $(col["error_message"])
    }
    BEGIN {
        print  "| benchmark (median of 5)      |     CPU ms | budget   | result | notes"
        print  "|------------------------------|------------|----------|--------|------"
    }
' "$csv"
if [ "$probe" = no ]; then
    echo "| start-up to first menu frame | (not measured: the shell does not build; see $build/probe-build.log)"
    exit 0
fi
# Start-up: five fresh processes, the median of each figure.
runs=()
for _ in 1 2 3 4 5; do
    runs+=("$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bin/tw-startup-probe" \
        2>>"$build/bench.log")")
done
median() { printf '%s\n' "${runs[@]}" | awk -v f="$1" '{ print $f }' | sort -n | sed -n 3p; }
cpu=$(median 1)
wall=$(median 2)
verdict=$(awk -v c="$cpu" 'BEGIN { print (c <= 300 ? "within" : "OVER") }')
printf '| %-28s | %10.4f | %8s | %-6s | %.0f ms since the process began\n' \
    "start-up to first menu frame" "$cpu" 300 "$verdict" "$wall"
