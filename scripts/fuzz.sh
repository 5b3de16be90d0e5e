#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a bounded time on its committed corpus.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     # default 60 s each, every target
#
# Targets: level_binary level_xml level_restore player console. New inputs found during a
# run go to build-fuzz/corpus/TARGET (the committed seeds in fuzz/TARGET/corpus are only read);
# a crashing input is kept in build-fuzz/artifacts/TARGET/. Exits non-zero when any target
# crashes, hangs, leaks or trips a sanitizer. FUZZ_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(level_binary level_xml level_restore player console)
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 8 ] && jobs=8

# clang 16: clang 14 lacks the builtin that std::source_location of GCC 12's library needs.
if ! command -v clang++-16 >/dev/null; then
    echo "fuzz: clang++-16 is missing (scripts/deps.sh installs it)" >&2
    exit 1
fi

build=build-fuzz
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW_SANITIZE=ON -DTW_BUILD_FUZZERS=ON -DTW_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/tw-fuzz-}"

# Leaks count as failures; a report stops the target at the first finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
# Reports name functions and lines when a symbolizer is installed.
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}

status=0
summary=()
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    artifacts="$build/artifacts/$target/"
    log="$build/fuzz-$target.log"
    mkdir -p "$work" "$artifacts"
    echo "fuzz: $target for ${seconds}s"
    if "$build/bin/tw-fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/$target/corpus" \
        >"$log" 2>&1; then
        result=ok
    else
        result="FAILED (see $log)"
        status=1
        tail -n 40 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    summary+=("$(printf '%-14s %12s runs  %s' "$target" "${runs:-?}" "$result")")
done

echo "fuzz summary (${seconds}s each):"
printf '  %s\n' "${summary[@]}"
exit $status
