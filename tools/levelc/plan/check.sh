#!/bin/sh
# Replays each level's solution at several frame lengths and with every event shifted, to
# show that it does not depend on this planner's exact frame timing.
# usage: tools/levelc/plan/check.sh BUILD_DIR NN...
build=$1; shift
src=$(dirname "$0")/../../../assets/levels/src
for n in "$@"; do
    line="$n:"
    for frame in 10 16 17 20 33; do
        for shift in -60 0 60 120; do
            out=$("$build/bin/tw-levelplan" replay "$build/levels/level$n.lvl" "$src/$n.solution" $frame $shift 2>/dev/null | head -1)
            [ "$out" = "outcome: won" ] || line="$line frame=$frame,shift=$shift:${out#outcome: }"
        done
    done
    echo "$line"
done
