#!/usr/bin/env bash
# The replay's cost in instructions per emulated cycle, every frame drawn,
# as callgrind counts them (a count that a loaded machine cannot disturb):
# the machine of bench's replay.vsf (bad lines, eight sprites, a raster
# interrupt twice a frame) runs 2 and then 12 frames; the difference of the
# instructions divided by the difference of the cycles is the figure.
#   bench/replay_instructions.sh REPLAY_SPEED MAKE_SNAPSHOTS [WORK_DIR]
set -euo pipefail

speed=${1:?usage: replay_instructions.sh REPLAY_SPEED MAKE_SNAPSHOTS [WORK_DIR]}
make_snapshots=${2:?usage: replay_instructions.sh REPLAY_SPEED MAKE_SNAPSHOTS [WORK_DIR]}
work=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/replay-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "replay_instructions.sh: valgrind is not installed" >&2; exit 1; }

"$make_snapshots" "$work" 3 >/dev/null
# Instructions and cycles of a run of $1 frames.
measure() {
    local cycles out
    cycles=$(valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$1" "$speed" "$work/replay.vsf" "$1" 2>"$work/log.$1")
    out=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log.$1")
    echo "$out $cycles"
}
read -r short_instructions short_cycles < <(measure 2)
read -r long_instructions long_cycles < <(measure 12)
cycles=$((long_cycles - short_cycles))
instructions=$((long_instructions - short_instructions))
echo "replay: $instructions instructions over $cycles emulated cycles:" \
    "$((instructions / cycles)) instructions per cycle"
