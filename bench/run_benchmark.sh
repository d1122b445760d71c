#!/usr/bin/env bash
# memlens's benchmark: writes three snapshots (typical, a long walk, a sparse
# 8 GiB file), checks that the C baseline leaves exactly memlens's console
# text and files on each, then times both over batches of fresh runs and
# prints one table. It measures and reports; its exit status says only
# whether it could run (1 when a program failed or the outputs differ,
# 2 for a usage error).
#
#   run_benchmark.sh --memlens PATH --baseline PATH --make-snapshots PATH --time-runs PATH
#       [--work-dir DIR] [--records N] [--rounds N] [--runs N] [--walk-runs N] [--compilers TEXT]
#       [--compare-only]
#
# --work-dir: where a fresh directory for the snapshots is made (removed at
#   the end, also on an interrupt); default $TMPDIR or /tmp
# --records: records of the long walk (default 100000)
# --rounds: batches of each program per snapshot (default 5)
# --runs, --walk-runs: runs in a batch on the typical and sparse snapshots
#   (default 200) and on the walk (default 2)
# --compilers: what built the programs, for the table's heading
# --compare-only: stop after the comparison, time nothing
set -euo pipefail

memlens=""
baseline=""
make_snapshots=""
time_runs=""
work_parent="${TMPDIR:-/tmp}"
records=100000
rounds=5
runs=200
walk_runs=2
compilers=""
is_compare_only=0

usage() {
    echo "run_benchmark.sh: $1" >&2
    echo "usage: run_benchmark.sh --memlens PATH --baseline PATH --make-snapshots PATH --time-runs PATH" >&2
    echo "       [--work-dir DIR] [--records N] [--rounds N] [--runs N] [--walk-runs N] [--compilers TEXT]" >&2
    echo "       [--compare-only]" >&2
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
        --make-snapshots) make_snapshots=$(realpath "$2") ;;
        --time-runs) time_runs=$(realpath "$2") ;;
        --work-dir) work_parent="$2" ;;
        --records) records=$(positive "$1" "$2") ;;
        --rounds) rounds=$(positive "$1" "$2") ;;
        --runs) runs=$(positive "$1" "$2") ;;
        --walk-runs) walk_runs=$(positive "$1" "$2") ;;
        --compilers) compilers="$2" ;;
        *) usage "unknown option $1" ;;
    esac
    shift 2
done
for program in "$memlens" "$baseline" "$make_snapshots" "$time_runs"; do
    [[ -n "$program" && -x "$program" ]] || usage "the four programs are needed (missing: '$program')"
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

program_of() {
    if [[ $1 == memlens ]]; then
        echo "$memlens"
    else
        echo "$baseline"
    fi
}

# Both programs run in a directory of their own under the same relative
# names, so that their console texts can be equal.
compare_outputs() {
    local input=$1
    local expected_records=$2
    local who
    for who in memlens baseline; do
        mkdir "$work/$who"
        (cd "$work/$who" && "$(program_of "$who")" "../$input" out >"../$who.txt") ||
            stop "$who ended with exit status $? on $input"
    done
    local walked
    walked=$(grep -c '^ reading module ' "$work/memlens.txt" || true)
    [[ $walked == "$expected_records" ]] ||
        stop "memlens read $walked records of $input where $expected_records were written"
    local difference
    difference=$(cd "$work" && cmp memlens.txt baseline.txt 2>&1) ||
        stop "the baseline's console text differs from memlens's on $input: $difference"
    [[ "$(ls "$work/memlens")" == "$(ls "$work/baseline")" ]] ||
        stop "the baseline writes other files than memlens on $input: $(ls "$work/baseline" | paste -s -d' ')"
    local path
    for path in "$work"/memlens/*; do
        local file=${path##*/}
        difference=$(cd "$work" && cmp "memlens/$file" "baseline/$file" 2>&1) ||
            stop "the baseline's $file differs from memlens's on $input: $difference"
    done
    rm -rf "$work/memlens" "$work/baseline" "$work/memlens.txt" "$work/baseline.txt"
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

while read -r input expected_records; do
    compare_outputs "$input" "$expected_records" </dev/null
done <"$work/inputs"
if [[ $is_compare_only == 1 ]]; then
    inputs=$(cut -d' ' -f1 "$work/inputs" | paste -s -d' ')
    echo "memlens benchmark: the baseline leaves memlens's console text and files on $inputs"
    exit 0
fi

# One batch: "wall-seconds cpu-seconds peak-KiB" per run.
batch() {
    local count=$1
    local program=$2
    local input=$3
    local figures
    figures=$(cd "$work/runs" && "$time_runs" "$count" "$program" "../$input" out) || stop "a timed run failed"
    awk -v n="$count" '{ printf "%.9f %.9f %d\n", $1 / n, $2 / n, $3 }' <<<"$figures"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 == 1) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

syscalls() {
    local program=$1
    local input=$2
    if ! command -v strace >/dev/null; then
        echo "n/a"
        return
    fi
    (cd "$work/runs" && strace -f -c -o "$work/strace.txt" -- "$program" "../$input" out >/dev/null) ||
        stop "strace failed on $input"
    # The last row: "100.00 seconds usecs/call calls [errors] total".
    awk '$NF == "total" { print $4 }' "$work/strace.txt"
}

linking() {
    local libraries
    libraries=$(LC_ALL=C ldd "$1" 2>&1 || true)
    if [[ $libraries == *"not a dynamic executable"* ]]; then
        echo static
    else
        echo dynamic
    fi
}

# The programs take turns within a round, the one that goes first changing
# from round to round, so that a slow moment of the machine hits both alike.
# The ratio is the median over the rounds of memlens's time over the
# baseline's in the same round.
rows=$work/rows
measure() {
    local input=$1
    local count=$runs
    [[ $input == walk.vsf ]] && count=$walk_runs
    local round
    : >"$work/memlens.times"
    : >"$work/baseline.times"
    : >"$work/ratios"
    for round in $(seq "$rounds"); do
        local order="memlens baseline"
        ((round % 2 == 0)) && order="baseline memlens"
        local who
        for who in $order; do
            batch "$count" "$(program_of "$who")" "$input" >>"$work/$who.times"
        done
        paste -d' ' <(tail -n 1 "$work/memlens.times") <(tail -n 1 "$work/baseline.times") |
            awk '{ print $1 / $4 }' >>"$work/ratios"
    done
    local ratio
    ratio=$(median <"$work/ratios")
    for who in memlens baseline; do
        echo "$input $who $(cut -d' ' -f1 "$work/$who.times" | median)" \
            "$(cut -d' ' -f1 "$work/$who.times" | sort -g | head -n 1)" \
            "$(cut -d' ' -f1 "$work/$who.times" | sort -g | tail -n 1)" \
            "$(cut -d' ' -f2 "$work/$who.times" | median)" \
            "$(cut -d' ' -f3 "$work/$who.times" | sort -n | tail -n 1)" \
            "$(syscalls "$(program_of "$who")" "$input")" "$ratio" >>"$rows"
    done
}

load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$rows"
while read -r input expected_records; do
    measure "$input" </dev/null
done <"$work/inputs"
load_at_end=$(cut -d' ' -f1-3 /proc/loadavg)

echo
file_system=$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")
echo "memlens benchmark, $(nproc) CPUs, $(getconf GNU_LIBC_VERSION), work dir on $file_system"
[[ -n "$compilers" ]] && echo "  built with $compilers"
echo "  memlens linked $(linking "$memlens"), the baseline $(linking "$baseline")"
echo "  load average $load_at_start at the start, $load_at_end at the end"
echo "  the baseline left memlens's console text and files, byte for byte, on every snapshot"
echo
printf '%-8s %9s %10s  %-8s %9s %21s %9s %6s %9s %9s\n' \
    snapshot records "file size" program time/run "batches" cpu/run ratio "peak RSS" syscalls
while read -r input expected_records; do
    size=$(stat -c %s "$work/$input")
    grep "^$input " "$rows" | awk -v records="$expected_records" -v size="$size" '
        function time_text(s) {
            if (s < 1e-3) { return sprintf("%.0f us", s * 1e6) }
            if (s < 1) { return sprintf("%.2f ms", s * 1e3) }
            return sprintf("%.2f s", s)
        }
        function grouped(n,    text) {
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
            name = $1; sub(/\.vsf$/, "", name)
            first = (NR == 1)
            printf "%-8s %9s %10s  %-8s %9s %21s %9s %6s %5s KiB %9s\n", first ? name : "",
                first ? grouped(records) : "", first ? size_text(size) : "", $2, time_text($3),
                time_text($4) " - " time_text($5), time_text($6), first ? sprintf("%.2f", $9) : "",
                grouped($7), ($8 == "n/a") ? $8 : grouped($8)
        }'
done <"$work/inputs"
echo
echo "  time/run: median of $rounds batches of $runs runs ($walk_runs on the walk), each a fresh process;"
echo "  batches: the fastest and the slowest batch; cpu/run: user + system time; ratio: memlens over the"
echo "  baseline, median over the rounds; peak RSS: the largest ru_maxrss of the runs;"
if command -v strace >/dev/null; then
    echo "  syscalls: one run under strace -f -c, execve included"
else
    echo "  syscalls: n/a, strace is not installed"
fi
echo "  sparse.vsf takes $(du -k "$work/sparse.vsf" | cut -f1) KiB on disk"
