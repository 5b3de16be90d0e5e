#!/bin/sh
# Compiles levels and plays their plans, writing assets/levels/src/NN.solution.
# usage: tools/levelc/plan/solve.sh BUILD_DIR NN... (the build must hold tw-levelc and tw-levelplan)
set -e
build=$1; shift
src=$(dirname "$0")/../../../assets/levels/src
mkdir -p "$build/levels"
for n in "$@"; do
    "$build/bin/tw-levelc" "$src/$n.level" "$build/levels/level$n.lvl"
    printf '%s: ' "$n"
    "$build/bin/tw-levelplan" plan "$build/levels/level$n.lvl" "$src/$n.plan" "$src/$n.solution" ${VERBOSE:+v}
done
