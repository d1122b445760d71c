// The scale and speed benchmark: builds the snapshots, runs memlens and the
// minimal C baseline side by side on each, and prints wall time, peak
// memory and system calls per run. It measures and reports; it asserts
// nothing about time, and its exit status only says whether it could run.
//
//   memlens_process_bench --memlens PATH --baseline PATH [--also NAME=PATH]...
//       [--work-dir DIR] [--output-dir DIR] [--runs N] [--rounds N]
//       [--big-runs N] [--max-records N] [--sparse-gib N]
//
// --work-dir holds the snapshots (default $TMPDIR or /tmp); --output-dir
// the output files of the timed runs (default: the work directory). Each
// gets a fresh directory of its own, removed at the end.
#include <elf.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_snapshots.h"
#include "bench/process_runs.h"
#include "bench/report_text.h"
#include "bench/syscall_budget.h"
#include "bench/work_dir.h"

namespace memlens::bench {

namespace {

// Kept in 64 bits because run_sparse multiplies it by sparse_gib: 8 GiB is 8589934592 bytes, more
// than a 32-bit integer holds.
constexpr std::uint64_t gib = std::uint64_t{1} << 30;
// Peak memory counts as not growing with the input when it stays within
// this much of the typical run's.
constexpr std::uint64_t rss_growth_allowance_kib = 256;
// Compared with typical_figures::ratio, memlens's time over the baseline's. Missing it changes the
// printed verdict and nothing else; the exit status stays 0.
constexpr double ratio_target = 1.25;
// Time per record counts as linear when the slowest of the three walks is
// within this fraction of the fastest, in processor time (user + system):
// on a shared machine the wall time of a walk of seconds varies more than
// that with the machine's load alone. Time counts as not growing with the
// file's size when the sparse file takes at most this times the typical's.
constexpr double linear_spread_allowance = 0.20;
constexpr double file_size_ratio_allowance = 1.25;

// Filled once by parse_options and passed on as const. The defaults stand here, except for
// work_parent, which depends on the environment and is set at the start of parsing.
struct options {
    std::string memlens;
    std::string baseline;
    // Name and path of each further program, in command line order. They follow memlens and the
    // baseline in the program list and take part in the typical snapshot's section alone.
    std::vector<std::pair<std::string, std::string>> also;
    std::string work_parent;
    // Empty: the work directory.
    std::string output_parent;
    // Fresh processes in one timed batch; a batch's time is divided by this, so it must not be
    // zero.
    int runs = 300;
    // Timed batches for each launch. Medians and ratios are taken over these, so at least one is
    // needed.
    int rounds = 7;
    // Single runs of each program on each size in run_scale, where one walk is long enough to be
    // timed by itself.
    int big_runs = 3;
    // Records asked for in the longest of the three walks; the other two ask for a quarter and a
    // half of it.
    std::uint64_t max_records = 1000000;
    std::uint64_t sparse_gib = 8;
};

// One executable under test. Its place in the program list carries meaning: index 0 is memlens,
// the reference for outputs and call counts, index 1 is the baseline that times are divided by,
// and the --also programs start at 2.
struct program {
    std::string name;
    std::string path;
    // The answer of linking_of: "static", "dynamic", or "?" when the headers could not be read.
    std::string linking;
    std::uint64_t size = 0;
};

// Ends the process through std::exit, which does not run the destructors of local objects. Its
// callers are parse_options and program_at, both done before run_benchmark creates a work
// directory, so no directory is left behind. A call added after that point would skip the
// clean-up.
[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr,
                 "memlens benchmark: %s\n"
                 "usage: memlens_process_bench --memlens PATH --baseline PATH [--also NAME=PATH]...\n"
                 "       [--work-dir DIR] [--output-dir DIR] [--runs N] [--rounds N] [--big-runs N]\n"
                 "       [--max-records N] [--sparse-gib N]\n",
                 problem.c_str());
    std::exit(2);
}

// Parses a decimal count and does not return on a bad one. Zero is refused because the counts end
// up as divisors, loop limits and sizes: with zero rounds, for example, the medians would have no
// values to work on.
std::uint64_t positive_number(const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull stops at the first character it cannot use, so the whole text was a number only if
    // end reached the terminator. "12x" stops at the x and is refused; "abc" stops at once.
    if (text.empty() || *end != '\0' || value == 0) {
        usage(flag + " needs a positive number");
    }
    return value;
}

// Reads the arguments as pairs of flag and value, since there is no flag without a value. A
// repeated flag overwrites the earlier value, except --also, which adds a program each time. The
// limits that hold across options are checked after the loop.
options parse_options(int argc, char** argv) {
    options parsed;
    const char* tmpdir = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset. An explicit --work-dir replaces this later
    // in the loop.
    parsed.work_parent = tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Must come before the ++i below, which would otherwise step onto the null pointer that
        // ends argv. It also means that an unknown flag in last place is reported as lacking a
        // value.
        if (i + 1 == argc) {
            usage(flag + " needs a value");
        }
        const std::string value = argv[++i];
        if (flag == "--memlens") {
            parsed.memlens = value;
        } else if (flag == "--baseline") {
            parsed.baseline = value;
        } else if (flag == "--also") {
            // Splits at the first equals sign, so the path may contain more of them:
            // "old=/tmp/a=b" gives the name "old" and the path "/tmp/a=b". An empty name is
            // refused, as the name is what the tables print.
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                usage("--also needs NAME=PATH");
            }
            parsed.also.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (flag == "--work-dir") {
            parsed.work_parent = value;
        } else if (flag == "--output-dir") {
            parsed.output_parent = value;
        } else if (flag == "--runs") {
            parsed.runs = static_cast<int>(positive_number(flag, value));
        } else if (flag == "--rounds") {
            parsed.rounds = static_cast<int>(positive_number(flag, value));
        } else if (flag == "--big-runs") {
            parsed.big_runs = static_cast<int>(positive_number(flag, value));
        } else if (flag == "--max-records") {
            parsed.max_records = positive_number(flag, value);
        } else if (flag == "--sparse-gib") {
            parsed.sparse_gib = positive_number(flag, value);
        } else {
            usage("unknown option " + flag);
        }
    }
    if (parsed.memlens.empty() || parsed.baseline.empty()) {
        usage("--memlens and --baseline are needed");
    }
    // The shortest walk asks for a quarter of this, 250 records at the limit. per_extra_record
    // divides by the records beyond the typical snapshot's, so even that walk has to be longer
    // than the typical one.
    if (parsed.max_records < 1000) {
        usage("--max-records needs at least 1000");
    }
    if (parsed.sparse_gib < 5 || parsed.sparse_gib > 8) {
        usage("--sparse-gib takes 5 to 8: two records of at most 4 GiB span the file");
    }
    return parsed;
}

// "static" when the executable names no program interpreter.
std::string linking_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Zeroed first, then filled straight from the file's bytes, which takes the file for a 64-bit
    // ELF of the machine's own byte order.
    Elf64_Ehdr header{};
    // A file shorter than the header sets the stream's fail bit, as does one that could not be
    // opened, so both cases end here with "?".
    if (file.read(reinterpret_cast<char*>(&header), sizeof header).good() == false) {
        return "?";
    }
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        // Program headers lie one after another from e_phoff. With an offset of 64 and entries of
        // 56 bytes, the third one (i = 2) starts at 64 + 2 * 56 = 176.
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment).good() == false) {
            return "?";
        }
        // PT_INTERP holds the path of the dynamic loader. A position-independent executable
        // without a loader has no such segment and so counts as static.
        if (segment.p_type == PT_INTERP) {
            return "dynamic";
        }
    }
    return "static";
}

// Makes the path absolute because the launches work in directories of their own, where a relative
// path would point somewhere else. An unusable program ends the benchmark here, before anything is
// built or timed.
program program_at(const std::string& name, const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error.value() != 0 || ::access(absolute.c_str(), X_OK) != 0) {
        usage(name + ": no executable at " + path);
    }
    return {name, absolute.string(), linking_of(absolute.string()),
            static_cast<std::uint64_t>(std::filesystem::file_size(absolute, error))};
}

// A missing count prints as "n/a", so that it cannot be mistaken for a count of zero.
std::string calls_text(const std::optional<syscall_counts>& calls) {
    return calls.has_value() ? grouped(calls->total) : "n/a";
}

// The scratch places of one benchmark run.
struct places {
    // Holds the snapshots and the check-N directories of check_same_outputs.
    std::string dir;
    // Working directory of the timed runs; their output files land here.
    std::string runs_dir;
    // Handed to strace and perf counting alike. The counted runs follow one another, so one file
    // serves them all.
    std::string scratch_file;
};

launch launch_of(const program& who, const std::string& snapshot, const std::string& directory,
                 const std::string& console = "/dev/null") {
    // Output files by a relative name, so that the console text is the
    // same whichever directory a run works in.
    return {who.path, {snapshot, "run"}, directory, console};
}

// Leaves an existing, empty directory whether or not there was one before. The error_code
// overloads keep a failure from throwing.
void clear_directory(const std::string& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    std::filesystem::create_directories(directory, ignored);
}

// Compares in blocks of 64 KiB, so large outputs need not fit in memory. Files of different length
// show up as different gcount values: 65546 against 65536 bytes agree on the first block, then
// give 10 against 0.
bool same_file_content(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> one(1 << 16);
    std::vector<char> two(1 << 16);
    while (true) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        if (first.gcount() != second.gcount() ||
            std::equal(one.begin(), one.begin() + first.gcount(), two.begin()) == false) {
            return false;
        }
        // Both streams gave nothing and no earlier block differed, so the files are equal. A short
        // last block does not end the loop by itself; the read after it returns 0 bytes and does.
        if (first.gcount() == 0) {
            return true;
        }
    }
}

// Bare file names, without the directory, so that sets from different directories can be compared.
// The set also removes the influence of directory_iterator's unspecified order.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct output_check {
    // Console bytes of memlens's run.
    std::uint64_t console_bytes = 0;
    // Output files of memlens's run.
    std::size_t files = 0;
    // Programs whose console text or files differ from memlens's.
    std::vector<std::string> differing;
};

// Runs each program once in a directory of its own, console to a file,
// and compares console text and output files with memlens's.
output_check check_same_outputs(const std::vector<program>& programs, const snapshot_file& snapshot,
                                const places& at) {
    // The same directory that the loop uses for i = 0. It must keep memlens's files until the last
    // program has been compared, so it is emptied after the loop and not inside it.
    const std::string reference_dir = at.dir + "/check-0";
    output_check check;
    std::set<std::string> reference_names;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::string directory = at.dir + "/check-" + std::to_string(i);
        clear_directory(directory);
        const std::string console = directory + "/console.txt";
        // The time that comes back is ignored; this run is made for its output alone.
        time_batch(launch_of(programs[i], snapshot.path, directory, console), 1);
        // memlens is the reference and is compared with nothing. The continue also skips the
        // clear_directory at the end of the loop body, which would delete the files the others are
        // held against.
        if (i == 0) {
            reference_names = names_in(directory);
            check.console_bytes = std::filesystem::file_size(console);
            // One less because console.txt lies in the same directory and is not an output file of
            // the program.
            check.files = reference_names.size() - 1;
            continue;
        }
        // Equal name sets catch a file too many or too few; the loop then compares the content of
        // each, console.txt included. After the first mismatch the && keeps the remaining files
        // from being read.
        bool is_same = names_in(directory) == reference_names;
        for (const std::string& name : reference_names) {
            is_same = is_same && same_file_content(reference_dir + "/" + name, directory + "/" + name);
        }
        if (is_same == false) {
            check.differing.push_back(programs[i].name);
        }
        // Emptied at once, so that no more than two sets of outputs, memlens's and the current
        // program's, are on disk during a check.
        clear_directory(directory);
    }
    clear_directory(reference_dir);
    return check;
}

// Prints a line for each entry in differing. After run_scale, which joins the checks of three
// sizes, a program can therefore be named more than once.
void print_output_check(const output_check& check) {
    if (check.differing.empty()) {
        std::printf("   every program leaves the same console text and %zu output files as memlens\n", check.files);
    }
    for (const std::string& name : check.differing) {
        std::printf("   WARNING: %s leaves other bytes than memlens; its figures compare unlike work\n",
                    name.c_str());
    }
}

// Results of section 1 and 2 that the later sections measure against: per_extra_record subtracts
// its time and records, the expected call counts add its start_up_calls, and the memory verdict
// uses its peak.
struct typical_figures {
    double memlens_per_run = 0;
    double baseline_per_run = 0;
    // From round_ratio, so it need not equal memlens_per_run / baseline_per_run, which are medians
    // taken separately.
    double ratio = 0;
    std::uint64_t memlens_rss_kib = 0;
    std::uint64_t records = 0;
    // Empty when the calls could not be counted. is_budget_kept and start_up_calls then keep their
    // defaults and say nothing, so test this one first.
    std::optional<syscall_counts> memlens_calls;
    std::optional<syscall_counts> baseline_calls;
    // Whether memlens made the calls its operations need, no more, no fewer.
    bool is_budget_kept = false;
    std::uint64_t start_up_calls = 0;
};

// Batches of `runs` fresh processes, the launches taking turns batch by
// batch so that a slow moment of the machine hits them alike. Returns the
// time per run of each batch, by launch.
std::vector<std::vector<double>> timed_rounds(const std::vector<launch>& launches, const options& settings) {
    // Indexed by launch, then by round. Entry n of each launch comes from the same round, which is
    // what lets round_ratio pair them by index.
    std::vector<std::vector<double>> per_run(launches.size());
    // Warm the page cache and the programs' own pages first.
    for (const launch& what : launches) {
        // A tenth of a batch, but at least one run: 300 runs give 30, while 5 / 10 is 0 and is
        // raised to 1.
        time_batch(what, std::max(1, settings.runs / 10));
    }
    for (int round = 0; round < settings.rounds; ++round) {
        for (std::size_t i = 0; i < launches.size(); ++i) {
            per_run[i].push_back(time_batch(launches[i], settings.runs) / settings.runs);
        }
    }
    return per_run;
}

// Needs at least one value, as it reads through the iterator; timed_rounds gives one for each
// round and --rounds cannot be zero.
double fastest_of(const std::vector<double>& per_run) {
    return *std::min_element(per_run.begin(), per_run.end());
}

// Median over the rounds of one launch's time over another's in the same round.
double round_ratio(const std::vector<double>& numerator, const std::vector<double>& denominator) {
    // Pairing by round cancels a slowdown that hits both programs. Times of 10, 20, 12 over 10,
    // 20, 8 give ratios 1, 1, 1.5 and a median of 1, while the separate medians, 12 over 10, would
    // give 1.2. Both lists must have the same length.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < numerator.size(); ++i) {
        ratios.push_back(numerator[i] / denominator[i]);
    }
    return median(ratios);
}

struct budget_check {
    // memlens made the calls its operations need, no more, no fewer.
    bool is_kept = false;
    // The calls that no operation needs: starting and ending the process.
    std::uint64_t start_up_calls = 0;
};

// Zero for a call the program did not make. The table lists the names of both programs together,
// so each will usually lack some of the other's.
std::uint64_t count_named(const syscall_counts& calls, const std::string& name) {
    const auto found = calls.by_name.find(name);
    return found == calls.by_name.end() ? 0 : found->second;
}

// Prints the table and returns the verdict on memlens alone; the baseline's counts are shown for
// comparison and not judged. The start_up_calls it returns become part of the expected totals in
// the later sections.
budget_check print_syscall_table(const syscall_counts& memlens_calls, const syscall_counts& baseline_calls,
                                 const run_shape& shape) {
    std::printf("\n2. System calls of one run on the typical snapshot (strace -f -c); \"needed\" is what\n"
                "   memlens's operations call for: %s records, %s captured pieces, %s file blocks,\n"
                "   %s console bytes in 256-byte writes, 1 terminal test\n",
                grouped(shape.records).c_str(), grouped(shape.captured_pieces).c_str(),
                grouped(shape.file_blocks).c_str(), grouped(shape.console_bytes).c_str());
    const std::map<std::string, std::uint64_t> needed = needed_syscalls(shape);
    // The union of both programs' calls, in alphabetical order.
    std::set<std::string> names;
    std::map<std::string, std::uint64_t> memlens_by_budget;
    for (const auto& [name, count] : memlens_calls.by_name) {
        names.insert(name);
        // Added up, not assigned, because budget_name may give several system calls the same
        // budget, and the comparison below is with the budget's sum.
        memlens_by_budget[budget_name(name)] += count;
    }
    for (const auto& [name, count] : baseline_calls.by_name) {
        names.insert(name);
    }
    std::printf("   %-18s %8s %8s %9s\n", "syscall", "memlens", "needed", "baseline");
    budget_check check;
    for (const std::string& name : names) {
        const auto budget = needed.find(budget_name(name));
        const std::string needed_text = budget == needed.end() ? "start-up" : grouped(budget->second);
        std::printf("   %-18s %8s %8s %9s\n", name.c_str(), grouped(count_named(memlens_calls, name)).c_str(),
                    needed_text.c_str(), grouped(count_named(baseline_calls, name)).c_str());
        // Whatever has no budget counts as start-up. A call that just the baseline made adds 0
        // here, as memlens's count is the one that is summed.
        if (budget == needed.end()) {
            check.start_up_calls += count_named(memlens_calls, name);
        }
    }
    // The "needed" total leaves out start-up, so with a kept budget memlens's total is higher by
    // exactly start_up_calls: 40 needed and 12 for start-up make 52.
    std::printf("   %-18s %8s %8s %9s\n", "total", grouped(memlens_calls.total).c_str(),
                grouped(needed_total(shape)).c_str(), grouped(baseline_calls.total).c_str());
    check.is_kept = true;
    // Goes through the needed calls, not the observed ones, so that a needed call memlens never
    // made is noticed too: operator[] then yields 0, which differs from the count.
    for (const auto& [name, count] : needed) {
        if (memlens_by_budget[name] != count) {
            check.is_kept = false;
            std::printf("   DIFFERS: %s %s where %s are needed\n", name.c_str(),
                        grouped(memlens_by_budget[name]).c_str(), grouped(count).c_str());
        }
    }
    if (check.is_kept) {
        std::printf("   memlens makes exactly the calls its operations need, plus %s to start and end the process\n",
                    grouped(check.start_up_calls).c_str());
    }
    return check;
}

// Runs sections 1 and 2. programs must hold at least memlens and the baseline, in that order. The
// output check comes first because the timing means little if the programs do different work, and
// because its console byte count is needed for the call budget.
typical_figures run_typical(const std::vector<program>& programs, const snapshot_file& snapshot,
                            const options& settings, const places& at) {
    std::printf("\n1. Typical snapshot: %s bytes, %s records (multicolour bitmap: koala file and sprite set)\n",
                grouped(snapshot.size).c_str(), grouped(snapshot.records).c_str());
    const output_check check = check_same_outputs(programs, snapshot, at);
    print_output_check(check);

    std::vector<launch> launches;
    for (const program& who : programs) {
        launches.push_back(launch_of(who, snapshot.path, at.runs_dir));
    }
    const std::vector<std::vector<double>> per_run = timed_rounds(launches, settings);
    std::printf("   %-17s %-8s %10s %22s %10s %13s\n", "program", "linking", "time/run", "range of the batches",
                "peak RSS", "syscalls/run");
    typical_figures figures;
    figures.records = snapshot.records;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // Memory and system calls come from separate runs after the timed batches, so the cost of
        // tracing does not enter the times.
        const watched_run watched = watch_run(launches[i]);
        const std::optional<syscall_counts> calls = count_with_strace(launches[i], at.scratch_file);
        // Iterators into per_run[i], read through in the next line for the fastest and slowest
        // batch.
        const auto [fastest, slowest] = std::minmax_element(per_run[i].begin(), per_run[i].end());
        const std::string range = time_text(*fastest) + " - " + time_text(*slowest);
        std::printf("   %-17s %-8s %10s %22s %6s KiB %13s\n", programs[i].name.c_str(), programs[i].linking.c_str(),
                    time_text(median(per_run[i])).c_str(), range.c_str(), grouped(watched.peak_rss_kib).c_str(),
                    calls_text(calls).c_str());
        if (i == 0) {
            figures.memlens_rss_kib = watched.peak_rss_kib;
            figures.memlens_calls = calls;
        }
        if (i == 1) {
            figures.baseline_calls = calls;
        }
    }
    std::printf("   (time/run: median of %d batches of %d runs, each a fresh process from posix_spawn to wait4;\n"
                "    peak RSS: VmHWM at exit; syscalls: strace -f -c, execve included)\n",
                settings.rounds, settings.runs);
    figures.memlens_per_run = median(per_run[0]);
    figures.baseline_per_run = median(per_run[1]);
    figures.ratio = round_ratio(per_run[0], per_run[1]);
    std::printf("   whole-process time, memlens / baseline: %.2f (median of the %d batch pairs; target at most %.2f)\n",
                figures.ratio, settings.rounds, ratio_target);
    std::printf("   the same from the fastest batch of each, the least disturbed by the rest of the machine: %.2f\n",
                fastest_of(per_run[0]) / fastest_of(per_run[1]));
    // The --also programs; indexes 0 and 1 have had their ratio printed above.
    for (std::size_t i = 2; i < programs.size(); ++i) {
        std::printf("   whole-process time, %s / baseline: %.2f\n", programs[i].name.c_str(),
                    round_ratio(per_run[i], per_run[1]));
    }

    // The table needs both counts. Without them is_budget_kept stays false and start_up_calls 0.
    if (figures.memlens_calls.has_value() && figures.baseline_calls.has_value()) {
        const budget_check budget = print_syscall_table(*figures.memlens_calls, *figures.baseline_calls,
                                                        koala_run_shape(snapshot.records, check.console_bytes));
        figures.is_budget_kept = budget.is_kept;
        figures.start_up_calls = budget.start_up_calls;
    }
    return figures;
}

// System calls of a long run: perf counts without slowing it, strace as
// the fallback.
std::optional<syscall_counts> count_long_run(const launch& one_run, const places& at) {
    std::optional<syscall_counts> calls = count_with_perf(one_run, at.scratch_file);
    if (calls.has_value() == false) {
        calls = count_with_strace(one_run, at.scratch_file);
    }
    return calls;
}

// memlens's figures for one snapshot size. The baseline's are printed in the table and not kept,
// since the targets concern memlens.
struct scale_row {
    std::uint64_t records = 0;
    // Wall time in seconds for each record beyond the typical snapshot's, from per_extra_record.
    double memlens_per_record = 0;
    // Processor time per record walked, start-up included (a millisecond
    // against the seconds of the walk).
    double memlens_cpu_per_record = 0;
    std::uint64_t memlens_rss_kib = 0;
    // memlens's count equals what its operations need plus the start-up.
    bool is_budget_kept = false;
};

// What memlens should count on a snapshot: its operations' calls plus the
// start-up calls seen on the typical snapshot; empty for another program.
std::string expected_calls_text(std::size_t program_index, const run_shape& shape, const typical_figures& typical) {
    // Leaves the cell blank for the baseline, which has no budget, and when the typical run gave
    // no start-up count to add.
    if (program_index != 0 || typical.memlens_calls.has_value() == false) {
        return "";
    }
    return grouped(needed_total(shape) + typical.start_up_calls);
}

bool is_expected_count(const std::optional<syscall_counts>& calls, const run_shape& shape,
                       const typical_figures& typical) {
    // An exact match of totals; one call more or less fails. A missing count also fails, so false
    // can mean "not counted".
    return calls.has_value() && calls->total == needed_total(shape) + typical.start_up_calls;
}

// Per record walked beyond the typical snapshot's, so that the start-up
// that every run pays drops out of the cost of the walk.
double per_extra_record(double per_run, std::uint64_t records, double typical_per_run, std::uint64_t typical_records) {
    // With 1 ms for 10 records and 2.001 s for 1000010, the cost is 2.0 s / 1000000 = 2
    // microseconds a record. records must be the larger count: the subtraction is unsigned and
    // would wrap, and equal counts would divide by zero.
    return (per_run - typical_per_run) / static_cast<double>(records - typical_records);
}

// Runs section 3 for memlens and the baseline on three sizes and returns one row for each,
// smallest first. It builds on the typical run's time, record count and start-up calls, so
// run_typical has to come before it.
std::vector<scale_row> run_scale(const std::vector<program>& programs, const typical_figures& typical,
                                 const options& settings, const places& at) {
    // In the same order as pair below, so that index i picks the matching program's typical time.
    const double typical_per_run[] = {typical.memlens_per_run, typical.baseline_per_run};
    const std::vector<program> pair(programs.begin(), programs.begin() + 2);
    // 250000, 500000 and 1000000 by default. Each doubles the one before, so a cost that grows
    // faster than the records shows as a rising time per record.
    const std::uint64_t sizes[] = {settings.max_records / 4, settings.max_records / 2, settings.max_records};
    std::printf("\n3. Records walked: the typical captured records, then small records of 32 bytes\n"
                "   (median of %d runs each; per record: beyond the typical run's time and records;\n"
                "    syscalls by perf stat, or strace where perf cannot count; expected: what memlens's\n"
                "    operations need on this file plus the start-up calls of section 2)\n",
                settings.big_runs);
    std::printf("   %10s %10s %-9s %10s %11s %10s %13s %11s %10s\n", "records", "file size", "program", "time/run",
                "per record", "peak RSS", "syscalls/run", "per record", "expected");
    std::vector<scale_row> rows;
    // Joins the checks of all sizes into one message after the table. differing gathers names from
    // each size, while files holds the count of the last one.
    output_check checks;
    for (const std::uint64_t records : sizes) {
        // All sizes use the same file name, and the file is removed at the end of each pass, so at
        // most one of these snapshots takes up disk space at a time.
        const snapshot_file snapshot = write_many_records_snapshot(at.dir + "/many.vsf", records);
        const output_check check = check_same_outputs(pair, snapshot, at);
        checks.files = check.files;
        checks.differing.insert(checks.differing.end(), check.differing.begin(), check.differing.end());
        scale_row row{snapshot.records, 0, 0, 0, false};
        // Built from the count the snapshot reports, not the one asked for, because the expected
        // calls must match the records that are really in the file.
        const run_shape shape = koala_run_shape(snapshot.records, check.console_bytes);
        for (std::size_t i = 0; i < pair.size(); ++i) {
            const launch one_run = launch_of(pair[i], snapshot.path, at.runs_dir);
            std::vector<double> times;
            std::vector<double> cpu_times;
            std::uint64_t peak = 0;
            for (int run = 0; run < settings.big_runs; ++run) {
                const watched_run watched = watch_run(one_run);
                times.push_back(watched.seconds);
                cpu_times.push_back(watched.cpu_seconds);
                // The highest peak of the runs, not the median: the memory target is about the
                // worst case.
                peak = std::max(peak, watched.peak_rss_kib);
            }
            // An extra run after the timed ones, so that counting cannot slow those down.
            const std::optional<syscall_counts> calls = count_long_run(one_run, at);
            const double per_run = median(times);
            const double per_record =
                per_extra_record(per_run, snapshot.records, typical_per_run[i], typical.records);
            char per_record_text[32];
            std::snprintf(per_record_text, sizeof per_record_text, "%.3f us", per_record * 1e6);
            char calls_per_record[32] = "n/a";
            if (calls.has_value()) {
                // Divides by all records and includes the start-up calls, unlike the time per
                // record beside it, which leaves start-up out.
                std::snprintf(calls_per_record, sizeof calls_per_record, "%.2f",
                              static_cast<double>(calls->total) / static_cast<double>(snapshot.records));
            }
            std::printf("   %10s %10s %-9s %10s %11s %6s KiB %13s %11s %10s\n", grouped(snapshot.records).c_str(),
                        size_text(snapshot.size).c_str(), pair[i].name.c_str(), time_text(per_run).c_str(),
                        per_record_text, grouped(peak).c_str(), calls_text(calls).c_str(), calls_per_record,
                        expected_calls_text(i, shape, typical).c_str());
            if (i == 0) {
                row.memlens_per_record = per_record;
                row.memlens_rss_kib = peak;
                row.is_budget_kept = is_expected_count(calls, shape, typical);
                // Divides by all the records, with nothing subtracted, because no processor time
                // is kept for the typical run.
                row.memlens_cpu_per_record = median(cpu_times) / static_cast<double>(snapshot.records);
            }
        }
        std::filesystem::remove(snapshot.path);
        rows.push_back(row);
    }
    print_output_check(checks);
    return rows;
}

struct sparse_figures {
    std::uint64_t records = 0;
    std::uint64_t size = 0;
    // Median over the rounds of the sparse file's time over the typical snapshot's.
    double memlens_against_typical = 0;
    bool is_budget_kept = false;
    std::uint64_t memlens_rss_kib = 0;
};

// Runs section 4: much the same work as on the typical snapshot, but in a file of several GiB. A
// program that read through the holes would show it in time, and one that loaded the file would
// show it in memory.
sparse_figures run_sparse(const std::vector<program>& programs, const snapshot_file& typical_snapshot,
                          const typical_figures& typical, const options& settings, const places& at) {
    const std::vector<program> pair(programs.begin(), programs.begin() + 2);
    const snapshot_file snapshot = write_sparse_snapshot(at.dir + "/sparse.vsf", settings.sparse_gib * gib);
    struct stat status {};
    ::stat(snapshot.path.c_str(), &status);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 80 blocks are
    // 40960 bytes. st_size would include the holes and could not show that the file is sparse.
    const std::uint64_t on_disk = static_cast<std::uint64_t>(status.st_blocks) * 512;
    std::printf("\n4. File size: a sparse file of %s (%s on disk), %s records, two of them spanning the holes,\n"
                "   the captured records at its end\n",
                size_text(snapshot.size).c_str(), size_text(on_disk).c_str(), grouped(snapshot.records).c_str());
    const output_check check = check_same_outputs(pair, snapshot, at);
    print_output_check(check);
    const run_shape shape = koala_run_shape(snapshot.records, check.console_bytes);
    // Each program on the sparse file and on the typical snapshot in turn,
    // so that the two times compare like with like.
    std::vector<launch> launches;
    // Two launches for each program, sparse then typical, so program i has its sparse times at 2 *
    // i and its typical ones at 2 * i + 1. The loop below relies on this order.
    for (const program& who : pair) {
        launches.push_back(launch_of(who, snapshot.path, at.runs_dir));
        launches.push_back(launch_of(who, typical_snapshot.path, at.runs_dir));
    }
    const std::vector<std::vector<double>> per_run = timed_rounds(launches, settings);
    std::printf("   %-9s %10s %10s %13s %10s %22s\n", "program", "time/run", "peak RSS", "syscalls/run", "expected",
                "time against typical");
    sparse_figures figures;
    figures.records = snapshot.records;
    figures.size = snapshot.size;
    for (std::size_t i = 0; i < pair.size(); ++i) {
        const launch& one_run = launches[2 * i];
        const watched_run watched = watch_run(one_run);
        const std::optional<syscall_counts> calls = count_with_strace(one_run, at.scratch_file);
        // Each program is measured against itself, with the typical times taken afresh in the same
        // rounds and not reused from section 1.
        const double against_typical = round_ratio(per_run[2 * i], per_run[2 * i + 1]);
        char ratio_text[32];
        std::snprintf(ratio_text, sizeof ratio_text, "%.2fx", against_typical);
        std::printf("   %-9s %10s %6s KiB %13s %10s %22s\n", pair[i].name.c_str(),
                    time_text(median(per_run[2 * i])).c_str(), grouped(watched.peak_rss_kib).c_str(),
                    calls_text(calls).c_str(), expected_calls_text(i, shape, typical).c_str(), ratio_text);
        if (i == 0) {
            figures.is_budget_kept = is_expected_count(calls, shape, typical);
            figures.memlens_against_typical = against_typical;
            figures.memlens_rss_kib = watched.peak_rss_kib;
        }
    }
    std::printf("   (time/run: median of %d batches of %d runs, taking turns with batches on the typical snapshot)\n",
                settings.rounds, settings.runs);
    std::filesystem::remove(snapshot.path);
    return figures;
}

std::string verdict(bool is_met) {
    return is_met ? "met" : "NOT met";
}

// Turns the figures of the earlier sections into verdicts and measures nothing itself. scale must
// not be empty, as spread_of reads its first row.
void print_targets(const typical_figures& typical, const std::vector<scale_row>& scale, const sparse_figures& sparse) {
    std::printf("\n5. Targets\n");
    std::printf("   time, typical snapshot: memlens %s, baseline %s, ratio %.2f (at most %.2f): %s\n",
                time_text(typical.memlens_per_run).c_str(), time_text(typical.baseline_per_run).c_str(), typical.ratio,
                ratio_target, verdict(typical.ratio <= ratio_target).c_str());

    // Starts at 0, so runs that use less memory than the typical one count as no growth. The
    // largest delta decides the verdict.
    std::int64_t growth = 0;
    std::string growth_text;
    for (const scale_row& row : scale) {
        // Both sides become signed before the subtraction. A row of 1480 KiB against 1500 gives
        // -20, where unsigned arithmetic would wrap to a huge growth.
        const std::int64_t delta =
            static_cast<std::int64_t>(row.memlens_rss_kib) - static_cast<std::int64_t>(typical.memlens_rss_kib);
        growth = std::max(growth, delta);
        // Adds a plus sign by hand, since to_string writes a sign for negative numbers alone.
        growth_text += grouped(row.records) + " records " + (delta < 0 ? "" : "+") + std::to_string(delta) + " KiB, ";
    }
    const std::int64_t sparse_delta =
        static_cast<std::int64_t>(sparse.memlens_rss_kib) - static_cast<std::int64_t>(typical.memlens_rss_kib);
    growth = std::max(growth, sparse_delta);
    growth_text += "sparse file " + std::string(sparse_delta < 0 ? "" : "+") + std::to_string(sparse_delta) + " KiB";
    std::printf("   memory: peak RSS %s KiB on the typical snapshot;\n   %s (within %s KiB): %s\n",
                grouped(typical.memlens_rss_kib).c_str(), growth_text.c_str(),
                grouped(rss_growth_allowance_kib).c_str(),
                verdict(growth <= static_cast<std::int64_t>(rss_growth_allowance_kib)).c_str());

    // Takes a pointer to a member, so that one function serves both wall and processor time.
    // Values of 2.0, 2.1 and 2.3 give 2.3 / 2.0 - 1 = 0.15, printed as 15%.
    const auto spread_of = [&](double scale_row::*per_record) {
        double fastest = scale.front().*per_record;
        double slowest = fastest;
        for (const scale_row& row : scale) {
            fastest = std::min(fastest, row.*per_record);
            slowest = std::max(slowest, row.*per_record);
        }
        return slowest / fastest - 1.0;
    };
    std::string per_record_text;
    for (const scale_row& row : scale) {
        char text[80];
        std::snprintf(text, sizeof text, "%s%.3f us wall, %.3f us processor at %s",
                      per_record_text.empty() ? "" : ",\n     ", row.memlens_per_record * 1e6,
                      row.memlens_cpu_per_record * 1e6, grouped(row.records).c_str());
        per_record_text += text;
    }
    // Printed for information; the verdict below rests on cpu_spread alone.
    const double wall_spread = spread_of(&scale_row::memlens_per_record);
    const double cpu_spread = spread_of(&scale_row::memlens_cpu_per_record);
    std::printf("   time per record walked:\n     %s\n"
                "   spread %.0f%% in wall time, %.0f%% in processor time\n"
                "   (within %.0f%% in processor time counts as linear): %s\n",
                per_record_text.c_str(), wall_spread * 100, cpu_spread * 100, linear_spread_allowance * 100,
                verdict(cpu_spread <= linear_spread_allowance).c_str());
    const double size_ratio = sparse.memlens_against_typical;
    std::printf("   time against file size: the %s file takes %.2fx the typical snapshot's time, walking %s\n"
                "   records instead of %s (within %.2fx counts as not growing with size): %s\n",
                size_text(sparse.size).c_str(), size_ratio, grouped(sparse.records).c_str(),
                grouped(typical.records).c_str(), file_size_ratio_allowance,
                verdict(size_ratio <= file_size_ratio_allowance).c_str());
    // Tested before the budget flags, which are false when nothing was counted and would then read
    // as a missed target.
    if (typical.memlens_calls.has_value() == false) {
        std::printf("   system calls: n/a (strace is not installed)\n");
    } else {
        // One differing or uncounted snapshot is enough for "NOT met": the typical, the sparse and
        // each of the scale rows must match.
        bool is_kept = typical.is_budget_kept && sparse.is_budget_kept;
        for (const scale_row& row : scale) {
            is_kept = is_kept && row.is_budget_kept;
        }
        std::printf("   system calls: on every snapshot exactly those the operations need, plus %s to start and\n"
                    "   end the process: %s\n",
                    grouped(typical.start_up_calls).c_str(), verdict(is_kept).c_str());
    }
}

void print_setting(const std::vector<program>& programs, const places& at) {
    utsname system{};
    ::uname(&system);
    std::printf("memlens scale and speed benchmark\n");
    std::printf("   machine: %ld CPUs online, %s %s\n", ::sysconf(_SC_NPROCESSORS_ONLN), system.sysname,
                system.release);
    for (const program& who : programs) {
        std::printf("   %-17s %-8s %9s  %s\n", who.name.c_str(), who.linking.c_str(), size_text(who.size).c_str(),
                    who.path.c_str());
    }
    std::printf("   work directory: %s (removed at the end)\n", at.dir.c_str());
    std::printf("   the timed runs write their output files in %s and their console text to /dev/null\n",
                at.runs_dir.c_str());
    std::fflush(stdout);
}

}  // namespace

// Checks the options and executables first, as those steps may exit, then creates the directories
// and runs the sections in order. Returns 0 whenever it gets to the end, whatever the targets say.
int run_benchmark(int argc, char** argv) {
    const options settings = parse_options(argc, argv);
    // The order is fixed: later code finds memlens at index 0 and the baseline at index 1, and
    // run_scale and run_sparse copy the first two.
    std::vector<program> programs{program_at("memlens", settings.memlens), program_at("baseline", settings.baseline)};
    for (const auto& [name, path] : settings.also) {
        programs.push_back(program_at(name, path));
    }
    // Must precede the first output to stdout. Line buffering lets each finished row appear at
    // once even when the output goes to a pipe or file, where stdio would otherwise hold it back.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const work_dir dir(settings.work_parent);
    // Declared outside the if so that the directory lasts until the function returns; inside, it
    // would be gone before the first timed run.
    std::optional<work_dir> output_dir;
    if (settings.output_parent.empty() == false) {
        output_dir.emplace(settings.output_parent);
    }
    const places at{dir.path(), output_dir.has_value() ? output_dir->path() : dir.file("runs"),
                    dir.file("syscalls.txt")};
    // The launches use runs_dir as their working directory, so it has to exist before the first of
    // them starts.
    clear_directory(at.runs_dir);
    print_setting(programs, at);

    // Kept until the end, unlike the larger snapshots, because run_sparse times it again beside
    // the sparse file.
    const snapshot_file typical_snapshot = write_typical_snapshot(at.dir + "/typical.vsf");
    // Has to run before the two sections below, which take its time, record count and start-up
    // calls as their base.
    const typical_figures typical = run_typical(programs, typical_snapshot, settings, at);
    const std::vector<scale_row> scale = run_scale(programs, typical, settings, at);
    const sparse_figures sparse = run_sparse(programs, typical_snapshot, typical, settings, at);
    print_targets(typical, scale, sparse);
    return 0;
}

}  // namespace memlens::bench

int main(int argc, char** argv) {
    return memlens::bench::run_benchmark(argc, argv);
}
