#!/usr/bin/env bash
# memlens's benchmark: writes three snapshots (typical, a long walk, a sparse
# 8 GiB file) and the companions' inputs, checks that each program's short C
# baseline leaves exactly the program's bytes (memlens: console text and
# files on each snapshot; memlens-convert: the converted file and its line;
# memlens-png: the PNG at every timed scale), then times each program and
# its baseline over batches of fresh runs, taking turns, and prints one
# table. It measures and reports; its exit status says only whether it
# could run (1 when a program failed or the outputs differ, 2 for a usage
# error).
#
#   run_benchmark.sh --memlens PATH --baseline PATH --convert PATH --convert-baseline PATH
#       --png PATH --png-baseline PATH --make-snapshots PATH --time-runs PATH
#       [--work-dir DIR] [--records N] [--rounds N] [--runs N] [--walk-runs N] [--large-runs N]
#       [--compilers TEXT] [--compare-only]
#
# --work-dir: where a fresh directory for the snapshots is made (removed at
#   the end, also on an interrupt); default $TMPDIR or /tmp
# --records: records of the long walk (default 100000)
# --rounds: batches of each program per case (default 5)
# --runs, --walk-runs, --large-runs: runs in a batch on the typical and
#   sparse snapshots, the conversion and the PNG at scale 1 (default 200),
#   on the walk (default 2) and on the PNGs at scales 4 and 16 (default 40)
# --compilers: what built the programs, for the table's heading
# --compare-only: stop after the comparison, time nothing
#
# The PNG sizes are set beside what `optipng -o2` makes of the same files,
# when optipng is installed.
set -euo pipefail

memlens=""
baseline=""
convert=""
convert_baseline=""
png=""
png_baseline=""
make_snapshots=""
time_runs=""
work_parent="${TMPDIR:-/tmp}"
records=100000
rounds=5
runs=200
walk_runs=2
large_runs=40
compilers=""
is_compare_only=0

usage() {
    echo "run_benchmark.sh: $1" >&2
    echo "usage: run_benchmark.sh --memlens PATH --baseline PATH --convert PATH --convert-baseline PATH" >&2
    echo "       --png PATH --png-baseline PATH --make-snapshots PATH --time-runs PATH" >&2
    echo "       [--work-dir DIR] [--records N] [--rounds N] [--runs N] [--walk-runs N] [--large-runs N]" >&2
    echo "       [--compilers TEXT] [--compare-only]" >&2
    exit 2
}

stop() {
    echo "memlens benchmark: $1" >&2
    exit 1
}

positive() {
    [[ "$2" =~ ^[1-9][0-9]*$ ]] || usage "$1 needs a positive number"
    echo "$2"
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --compare-only) is_compare_only=1; shift; continue ;;
    esac
    [[ $# -ge 2 ]] || usage "$1 needs a value"
    case "$1" in
        --memlens) memlens=$(realpath "$2") ;;
        --baseline) baseline=$(realpath "$2") ;;
        --convert) convert=$(realpath "$2") ;;
        --convert-baseline) convert_baseline=$(realpath "$2") ;;
        --png) png=$(realpath "$2") ;;
        --png-baseline) png_baseline=$(realpath "$2") ;;
        --make-snapshots) make_snapshots=$(realpath "$2") ;;
        --time-runs) time_runs=$(realpath "$2") ;;
        --work-dir) work_parent="$2" ;;
        --records) records=$(positive "$1" "$2") ;;
        --rounds) rounds=$(positive "$1" "$2") ;;
        --runs) runs=$(positive "$1" "$2") ;;
        --walk-runs) walk_runs=$(positive "$1" "$2") ;;
        --large-runs) large_runs=$(positive "$1" "$2") ;;
        --compilers) compilers="$2" ;;
        *) usage "unknown option $1" ;;
    esac
    shift 2
done
for program in "$memlens" "$baseline" "$convert" "$convert_baseline" "$png" "$png_baseline" "$make_snapshots" \
    "$time_runs"; do
    [[ -n "$program" && -x "$program" ]] || usage "the eight programs are needed (missing: '$program')"
done

mkdir -p "$work_parent"
work=$(mktemp -d "$work_parent/memlens-bench.XXXXXX")
# The walk takes megabytes and the sparse file 8 GiB of address space:
# neither stays behind, however the benchmark ends.
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"$make_snapshots" "$work" "$records" >"$work/inputs" || stop "cannot write the snapshots in $work"
mkdir "$work/runs"

# The program or the baseline ("program", "baseline") of memlens, the
# converter or the PNG writer ("memlens", "convert", "png").
program_of() {
    case "$1 $2" in
        "memlens program") echo "$memlens" ;;
        "memlens baseline") echo "$baseline" ;;
        "convert program") echo "$convert" ;;
        "convert baseline") echo "$convert_baseline" ;;
        "png program") echo "$png" ;;
        "png baseline") echo "$png_baseline" ;;
        "replay program" | "replay baseline" | "frames program" | "frames baseline") echo "$png" ;;
    esac
}

# The options that the program or the baseline of $1 gets: the replay's
# case times memlens-png --replay against memlens-png's picture of the same
# instant, the frames' case memlens-png --frames 50 (one PAL second as an
# animated PNG) against memlens-png --replay (one frame).
options_of() {
    case "$1 $2" in
        "replay program" | "frames baseline") echo --replay ;;
        "frames program") echo --frames 50 ;;
    esac
}

# Runs the program and the baseline of $1 with the arguments that follow,
# each in a directory of its own under the same relative names, and stops
# unless both leave the same standard output, standard error and files,
# byte for byte. The file names are left in $work/compared.
compare_pair() {
    local key=$1
    shift
    local who
    for who in program baseline; do
        mkdir "$work/$who"
        (cd "$work/$who" && "$(program_of "$key" "$who")" "$@" >"../$who.txt" 2>"../$who.err") ||
            stop "the $who of $key ended with exit status $? on $*"
    done
    local difference
    local stream
    for stream in txt err; do
        difference=$(cd "$work" && cmp "program.$stream" "baseline.$stream" 2>&1) ||
            stop "the baseline's output ($stream) differs from $key's on $*: $difference"
    done
    [[ "$(ls "$work/program")" == "$(ls "$work/baseline")" ]] ||
        stop "the baseline writes other files than $key on $*: $(ls "$work/baseline" | paste -s -d' ')"
    local path
    for path in "$work"/program/*; do
        local file=${path##*/}
        difference=$(cd "$work" && cmp "program/$file" "baseline/$file" 2>&1) ||
            stop "the baseline's $file differs from $key's on $*: $difference"
    done
    cp "$work/program.txt" "$work/compared.txt"
    rm -rf "$work/program" "$work/baseline" "$work"/program.* "$work"/baseline.*
}

# memlens on a snapshot: besides the bytes, the walk must have read every
# record, and the console text must go out in the same pieces.
compare_memlens() {
    local input=$1
    local expected_records=$2
    compare_pair memlens "../$input" out
    local walked
    walked=$(grep -c '^ reading module ' "$work/compared.txt" || true)
    [[ $walked == "$expected_records" ]] ||
        stop "memlens read $walked records of $input where $expected_records were written"
    if command -v strace >/dev/null; then
        [[ "$(console_writes "$memlens" "$input")" == "$(console_writes "$baseline" "$input")" ]] ||
            stop "the baseline writes its console text in other pieces than memlens on $input"
    fi
}

# The sizes of a run's writes to standard output, one a line. Only write
# stops the run (--seccomp-bpf), so that a long walk is not slowed down.
console_writes() {
    (cd "$work/runs" && strace -f --seccomp-bpf -e trace=write -o "$work/writes.txt" -- "$1" "../$2" out \
        >/dev/null) || stop "strace failed on $2"
    sed -n 's/^[0-9]* *write(1, .* = \([0-9]*\)$/\1/p' "$work/writes.txt"
}

# The timed cases, one a line: name, program key, runs in a batch, the
# input (for its size and records), then the arguments both programs get.
png_scales="1 4 16"
cases=$work/cases
: >"$cases"
while read -r input expected_records; do
    count=$runs
    [[ $input == walk.vsf ]] && count=$walk_runs
    echo "${input%.vsf} memlens $count $input:$expected_records ../$input out" >>"$cases"
done <"$work/inputs"
echo "convert convert $runs modern.vsf:- ../modern.vsf out.vsf" >>"$cases"
for scale in $png_scales; do
    count=$runs
    ((scale > 1)) && count=$large_runs
    echo "png-x$scale png $count picture-koala.kla:- --scale $scale ../picture-koala.kla out.png" >>"$cases"
done
echo "replay replay $runs replay.vsf:- ../replay.vsf out.png" >>"$cases"
echo "frames frames $large_runs replay.vsf:- ../replay.vsf out.png" >>"$cases"

while read -r input expected_records; do
    compare_memlens "$input" "$expected_records" </dev/null
done <"$work/inputs"
# memlens-png draws a file that memlens wrote: the demo picture's Koala file.
(cd "$work" && "$memlens" picture.vsf picture >/dev/null && rm picture-spriteset.spr) ||
    stop "memlens cannot write the Koala file of picture.vsf"
compare_pair convert ../modern.vsf out.vsf </dev/null
for scale in $png_scales; do
    compare_pair png --scale "$scale" ../picture-koala.kla out.png </dev/null
done
# The replay's case compares two different pictures; it must replay, not
# fall back to the picture of the instant with a note.
replay_notes=$(cd "$work/runs" && "$png" --replay ../replay.vsf replay.png 2>&1) ||
    stop "memlens-png --replay failed on replay.vsf: $replay_notes"
[[ -z $replay_notes ]] || stop "memlens-png did not replay replay.vsf: $replay_notes"
frames_notes=$(cd "$work/runs" && "$png" --frames 50 ../replay.vsf frames.png 2>&1) ||
    stop "memlens-png --frames 50 failed on replay.vsf: $frames_notes"
[[ -z $frames_notes ]] || stop "memlens-png did not replay 50 frames of replay.vsf: $frames_notes"
if [[ $is_compare_only == 1 ]]; then
    inputs=$(cut -d' ' -f1 "$work/inputs" | paste -s -d' ')
    echo "memlens benchmark: the baseline leaves memlens's console text and files on $inputs," \
        "memlens-convert's file and line on modern.vsf, memlens-png's PNG at scales ${png_scales// /, }"
    exit 0
fi

# One batch: "wall-seconds cpu-seconds peak-KiB" per run.
batch() {
    local count=$1
    shift
    local figures
    figures=$(cd "$work/runs" && "$time_runs" "$count" "$@") || stop "a timed run failed"
    awk -v n="$count" '{ printf "%.9f %.9f %d\n", $1 / n, $2 / n, $3 }' <<<"$figures"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 == 1) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

syscalls() {
    if ! command -v strace >/dev/null; then
        echo "n/a"
        return
    fi
    (cd "$work/runs" && strace -f -c -o "$work/strace.txt" -- "$@" >/dev/null) || stop "strace failed on $*"
    # The last row: "100.00 seconds usecs/call calls [errors] total".
    awk '$NF == "total" { print $4 }' "$work/strace.txt"
}

linking() {
    local libraries
    libraries=$(LC_ALL=C ldd "$1" 2>&1 || true)
    if [[ $libraries == *"not a dynamic executable"* ]]; then
        echo static
    elif [[ $2 == c++ && $libraries != *libstdc++* ]]; then
        echo "dynamic (libstdc++ linked in)"
    else
        echo dynamic
    fi
}

# The programs take turns within a round, the one that goes first changing
# from round to round, so that a slow moment of the machine hits both alike.
# The ratio is the median over the rounds of the program's time over the
# baseline's in the same round.
rows=$work/rows
measure() {
    local name=$1
    local key=$2
    local count=$3
    shift 4
    local round
    : >"$work/program.times"
    : >"$work/baseline.times"
    : >"$work/ratios"
    for round in $(seq "$rounds"); do
        local order="program baseline"
        ((round % 2 == 0)) && order="baseline program"
        local who
        for who in $order; do
            # shellcheck disable=SC2046 # no option, or one or two words
            batch "$count" "$(program_of "$key" "$who")" $(options_of "$key" "$who") "$@" >>"$work/$who.times"
        done
        paste -d' ' <(tail -n 1 "$work/program.times") <(tail -n 1 "$work/baseline.times") |
            awk '{ print $1 / $4 }' >>"$work/ratios"
    done
    local ratio
    ratio=$(median <"$work/ratios")
    for who in program baseline; do
        echo "$name $who $(cut -d' ' -f1 "$work/$who.times" | median)" \
            "$(cut -d' ' -f1 "$work/$who.times" | sort -g | head -n 1)" \
            "$(cut -d' ' -f1 "$work/$who.times" | sort -g | tail -n 1)" \
            "$(cut -d' ' -f2 "$work/$who.times" | median)" \
            "$(cut -d' ' -f3 "$work/$who.times" | sort -n | tail -n 1)" \
            "$(syscalls "$(program_of "$key" "$who")" $(options_of "$key" "$who") "$@")" "$ratio" >>"$rows"
    done
}

load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$rows"
while read -r -a fields; do
    measure "${fields[@]}" </dev/null
done <"$cases"
load_at_end=$(cut -d' ' -f1-3 /proc/loadavg)

echo
file_system=$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")
echo "memlens benchmark, $(nproc) CPUs, $(getconf GNU_LIBC_VERSION), work dir on $file_system"
[[ -n "$compilers" ]] && echo "  built with $compilers"
echo "  memlens linked $(linking "$memlens" c++), memlens-convert $(linking "$convert" c++)," \
    "memlens-png $(linking "$png" c++); the baselines $(linking "$baseline" c)"
echo "  load average $load_at_start at the start, $load_at_end at the end"
echo "  each baseline left its program's bytes: memlens's console text and files on every snapshot,"
echo "  memlens-convert's file and line, memlens-png's PNG at every scale"
echo
printf '%-8s %9s %10s  %-15s %9s %21s %9s %6s %9s %9s\n' \
    case records "input" program time/run "batches" cpu/run ratio "peak RSS" syscalls
while read -r name key count input_and_records arguments; do
    input=${input_and_records%:*}
    records=${input_and_records#*:}
    size=$(stat -c %s "$work/$input")
    case $key in
        memlens) program_name=memlens ;;
        *) program_name=memlens-$key ;;
    esac
    grep "^$name " "$rows" | awk -v records="$records" -v size="$size" -v program="$program_name" '
        function time_text(s) {
            if (s < 1e-3) { return sprintf("%.0f us", s * 1e6) }
            if (s < 1) { return sprintf("%.2f ms", s * 1e3) }
            return sprintf("%.2f s", s)
        }
        function grouped(n,    text) {
            if (n !~ /^[0-9]+$/) { return n }
            text = sprintf("%d", n)
            while (text ~ /[0-9][0-9][0-9][0-9]/) { sub(/[0-9][0-9][0-9]($|,)/, ",&", text) }
            return text
        }
        function size_text(b) {
            if (b < 1048576) { return sprintf("%.1f KiB", b / 1024) }
            if (b < 1073741824) { return sprintf("%.1f MiB", b / 1048576) }
            return sprintf("%.2f GiB", b / 1073741824)
        }
        {
            first = (NR == 1)
            printf "%-8s %9s %10s  %-15s %9s %21s %9s %6s %5s KiB %9s\n", first ? $1 : "",
                first ? grouped(records) : "", first ? size_text(size) : "", first ? program : "baseline",
                time_text($3), time_text($4) " - " time_text($5), time_text($6), first ? sprintf("%.2f", $9) : "",
                grouped($7), ($8 == "n/a") ? $8 : grouped($8)
        }'
done <"$cases"
echo
echo "  time/run: median of $rounds batches of $runs runs ($walk_runs on the walk, $large_runs on png-x4 and png-x16),"
echo "  each a fresh process; batches: the fastest and the slowest batch; cpu/run: user + system time;"
echo "  ratio: the program over its baseline, median over the rounds; peak RSS: the largest ru_maxrss of"
echo "  the runs;"
if command -v strace >/dev/null; then
    echo "  syscalls: one run under strace -f -c, execve included"
else
    echo "  syscalls: n/a, strace is not installed"
fi
echo "  sparse.vsf takes $(du -k "$work/sparse.vsf" | cut -f1) KiB on disk; convert: modern.vsf, the demo"
echo "  picture as x64sc saves it; png-xN: memlens's Koala file of the demo picture drawn at scale N;"
echo "  replay: memlens-png --replay of replay.vsf (a running machine, one frame) against memlens-png's"
echo "  picture of its instant, the baseline column; the goal is a ratio of at most 5; frames:"
echo "  memlens-png --frames 50 of replay.vsf (one PAL second as an animated PNG) against"
echo "  memlens-png --replay of it, the baseline column; the goal is a ratio of at most 60"
echo
printf '%-8s %12s %16s %6s\n' "PNG" "memlens-png" "optipng -o2" ratio
for scale in $png_scales; do
    (cd "$work/runs" && "$png" --scale "$scale" ../picture-koala.kla "x$scale.png") || stop "memlens-png failed"
    size=$(stat -c %s "$work/runs/x$scale.png")
    if command -v optipng >/dev/null; then
        optipng -quiet -o2 -out "$work/runs/x$scale-optipng.png" "$work/runs/x$scale.png" ||
            stop "optipng failed on x$scale.png"
        optimised=$(stat -c %s "$work/runs/x$scale-optipng.png")
        printf '%-8s %12s %16s %6.2f\n' "scale $scale" "$size" "$optimised" "$(awk -v a="$size" -v b="$optimised" \
            'BEGIN { print a / b }')"
    else
        printf '%-8s %12s %16s %6s\n' "scale $scale" "$size" "n/a" "n/a"
    fi
done
