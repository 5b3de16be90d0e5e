#!/usr/bin/env bash
# Measures the real game as a player runs it: under Xvfb (with openbox), a fresh home folder,
# the process's CPU (share of one core) on the main menu at rest, in level 1 at rest and in
# level 1 with the dog walking to and fro, and its peak resident memory and thread count.
# The game is driven with xdotool through the window, as a player would: Play, the four
# story pages, level 1.
#
#     scripts/measure-game.sh [game binary] [seconds per figure]
#
# MEASURE_DISPLAY picks the X display number (default 93). With MEASURE_PEERS=1 the Debian
# peer games tworld and berusky (when installed) are measured in the same run, on their first
# screen at rest: CPU and peak resident memory. Prints one "name value" line per figure.
# Nothing is left running.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/bin/tarrowind}
seconds=${2:-10}
display=${MEASURE_DISPLAY:-93}
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_CACHE_HOME="$work/home/cache" SDL_AUDIODRIVER=dummy "$game" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
window=$(xdotool search --sync --onlyvisible --name '^Tarrowind$' | head -1)

ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
# CPU share of one core over the next `seconds`, while "$@" runs (or nothing).
cpu() {
    local before after
    before=$(ticks)
    local start=$SECONDS
    if [ $# -gt 0 ]; then "$@"; else sleep "$seconds"; fi
    while [ $((SECONDS - start)) -lt "$seconds" ]; do sleep 0.2; done
    after=$(ticks)
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%.1f %%\n", 100 * t / hz / s }'
}
# A click at a point of the 800 x 550 stage, the window at its first size (800 x 550).
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep "${3:-1}"
}
walk() {
    local end=$((SECONDS + seconds))
    while [ $SECONDS -lt "$end" ]; do
        xdotool keydown --window "$window" Right
        sleep 1.2
        xdotool keyup --window "$window" Right keydown --window "$window" Left
        sleep 1.2
        xdotool keyup --window "$window" Left
    done
}

sleep 3
echo "menu_at_rest_cpu $(cpu)"
click 400 228 1.5           # Play
for _ in 1 2 3 4; do click 670 375 1.2; done  # the story pages
click 155 110 3             # level 1
echo "level_at_rest_cpu $(cpu)"
echo "level_walking_cpu $(cpu walk)"
echo "max_rss $(awk '/VmHWM/ { printf "%.1f MiB\n", $2 / 1024 }' "/proc/$game_pid/status")"
echo "threads $(awk '/Threads/ { print $2 }' "/proc/$game_pid/status")"
if [ -n "${MEASURE_SCREENSHOT:-}" ]; then
    import -window root "$MEASURE_SCREENSHOT"
fi
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true

if [ "${MEASURE_PEERS:-}" = 1 ]; then
    for peer in tworld berusky; do
        binary=/usr/games/$peer
        [ -x "$binary" ] || { echo "${peer}_at_rest_cpu (not installed)"; continue; }
        mkdir -p "$work/$peer"
        HOME="$work/$peer" SDL_AUDIODRIVER=dummy "$binary" >"$work/$peer.log" 2>&1 &
        game_pid=$!
        pids+=("$game_pid")
        sleep 3
        echo "${peer}_at_rest_cpu $(cpu)"
        echo "${peer}_max_rss $(awk '/VmHWM/ { printf "%.1f MiB\n", $2 / 1024 }' "/proc/$game_pid/status")"
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    done
fi
