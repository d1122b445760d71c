#!/usr/bin/env bash
# memlens-rip's benchmark, side by side in one run: one snapshot ripped
# with its replayed frame and no animation (--frames 0) against one
# memlens-png --replay run of the same snapshot (goal: at most 1.5 times as
# long), the same rip with its default animation of 50 frames, and a folder of 200 snapshots ripped with -j 1 against -j 4 into a
# fresh output folder (goal: at least 3 times faster, on 4 free cores), then
# again into the folders those runs left. It measures and reports; its
# exit status says only whether it could run (1 when a program failed,
# 2 for a usage error).
#
#   rip_benchmark.sh --rip PATH --png PATH --make-snapshots PATH [--work-dir DIR] [--runs N] [--rounds N]
#
# --work-dir: where a fresh directory is made (removed at the end, also on
#   an interrupt); default $TMPDIR or /tmp
# --runs: runs of each program on the one snapshot in a batch (default 50)
# --rounds: batches of each (default 5); the fastest batch counts
set -euo pipefail

rip=""
png=""
make_snapshots=""
work_parent="${TMPDIR:-/tmp}"
runs=50
rounds=5
folder_count=200

usage() {
    echo "rip_benchmark.sh: $1" >&2
    echo "usage: rip_benchmark.sh --rip PATH --png PATH --make-snapshots PATH [--work-dir DIR] [--runs N] [--rounds N]" >&2
    exit 2
}

positive() {
    [[ "$2" =~ ^[1-9][0-9]*$ ]] || usage "$1 needs a positive number"
    echo "$2"
}

while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || usage "$1 needs a value"
    case "$1" in
        --rip) rip=$(realpath "$2") ;;
        --png) png=$(realpath "$2") ;;
        --make-snapshots) make_snapshots=$(realpath "$2") ;;
        --work-dir) work_parent="$2" ;;
        --runs) runs=$(positive "$1" "$2") ;;
        --rounds) rounds=$(positive "$1" "$2") ;;
        *) usage "unknown option $1" ;;
    esac
    shift 2
done
[[ -n "$rip" && -n "$png" && -n "$make_snapshots" ]] || usage "--rip, --png and --make-snapshots are needed"

work=$(mktemp -d "$work_parent/memlens-rip-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
mkdir "$work/folder" "$work/one"
"$make_snapshots" "$work/folder" "$folder_count"
# The first is a multicolour text screen of x64, as a game's snapshot is.
cp "$work/folder/snapshot-001.vsf" "$work/one/game.vsf"

now() { date +%s%N; }

# The fastest of the rounds, in nanoseconds, of `runs` runs of the command.
fastest_batch() {
    local count="$1"
    shift
    local best=""
    for ((round = 0; round < rounds; ++round)); do
        local start end
        start=$(now)
        for ((run = 0; run < count; ++run)); do
            "$@" > /dev/null 2>&1 || { [[ $? -le 1 ]] || { echo "rip benchmark: $1 failed" >&2; exit 1; }; }
        done
        end=$(now)
        local took=$((end - start))
        if [[ -z "$best" || $took -lt $best ]]; then
            best=$took
        fi
    done
    echo "$best"
}

# The fastest of the rounds of one run into a fresh output folder (the
# folder named by the command's `-o`, removed before each round, untimed).
fastest_fresh_run() {
    local output="$1"
    shift
    local best=""
    for ((round = 0; round < rounds; ++round)); do
        rm -rf "$output"
        local start end
        start=$(now)
        "$@" > /dev/null 2>&1 || { echo "rip benchmark: $1 failed" >&2; exit 1; }
        end=$(now)
        local took=$((end - start))
        if [[ -z "$best" || $took -lt $best ]]; then
            best=$took
        fi
    done
    echo "$best"
}

cd "$work/one"
png_time=$(fastest_batch "$runs" "$png" --replay game.vsf screen.png)
rip_time=$(fastest_batch "$runs" "$rip" -q -j 1 --frames 0 -o out game.vsf)
animated_rip_time=$(fastest_batch "$runs" "$rip" -q -j 1 -o out game.vsf)
cd "$work"
one_job=$(fastest_fresh_run out-1 "$rip" -q --frames 0 -j 1 -o out-1 folder)
four_jobs=$(fastest_fresh_run out-4 "$rip" -q --frames 0 -j 4 -o out-4 folder)
# Again into the folders those runs left, whose every snapshot folder each
# run replaces.
again_one_job=$(fastest_batch 1 "$rip" -q --frames 0 -j 1 -o out-1 folder)
again_four_jobs=$(fastest_batch 1 "$rip" -q --frames 0 -j 4 -o out-4 folder)
diff -r out-1 out-4 > /dev/null || { echo "rip benchmark: -j 1 and -j 4 wrote different files" >&2; exit 1; }

ms() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.2f", t / n / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "memlens-rip benchmark ($(nproc) cores here; the fastest of $rounds batches)"
echo
echo "| What | Time | Ratio | Goal |"
echo "|---|---|---|---|"
echo "| memlens-png --replay, one snapshot | $(ms "$png_time" "$runs") ms a run | | |"
echo "| memlens-rip -j 1 --frames 0, the same snapshot | $(ms "$rip_time" "$runs") ms a run | $(ratio "$rip_time" "$png_time") x memlens-png --replay | at most 1.5 x |"
echo "| memlens-rip -j 1, the same snapshot with its 50 frames | $(ms "$animated_rip_time" "$runs") ms a run | $(ratio "$animated_rip_time" "$png_time") x memlens-png --replay | |"
echo "| memlens-rip -j 1 --frames 0, $folder_count snapshots | $(ms "$one_job" 1) ms | | |"
echo "| memlens-rip -j 4 --frames 0, $folder_count snapshots | $(ms "$four_jobs" 1) ms | $(ratio "$one_job" "$four_jobs") x faster | at least 3 x |"
echo "| memlens-rip -j 1, $folder_count snapshots again, replacing | $(ms "$again_one_job" 1) ms | | |"
echo "| memlens-rip -j 4, $folder_count snapshots again, replacing | $(ms "$again_four_jobs" 1) ms | $(ratio "$again_one_job" "$again_four_jobs") x faster | |"
