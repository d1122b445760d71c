#include "rip/rip_program.h"

#include <limits.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "c64/c64_file_format.h"
#include "c64/character_rom_search.h"
#include "c64/vic_registers.h"
#include "common/companion_run.h"
#include "common/output_writer.h"
#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "common/signal_cleanup.h"
#include "common/text_output.h"
#include "companion/given_files.h"
#include "companion/snapshot_pictures.h"
#include "picture/palette_choice.h"
#include "rip/animation_rip.h"
#include "rip/command_line.h"
#include "rip/folder_names.h"
#include "rip/folder_writer.h"
#include "rip/input_search.h"
#include "rip/leftover_sweep.h"
#include "rip/output_folder.h"
#include "rip/page/page.h"
#include "rip/run_report.h"
#include "rip/snapshot_rip.h"
#include "rip/worker_pool.h"
#include "vice/snapshot_file_replay.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-rip";

struct planned_input {
    rip_input input;
    // Below the output folder; empty for an input refused by the search.
    std::string folder;
    // Said when the stem had to be shortened for memlens's file names.
    std::string stem_note;
};

// The longest end that memlens's file names add to the stem.
std::size_t longest_suffix() {
    std::size_t longest = 0;
    for (const file_kind_row& row : file_kinds()) {
        longest = std::max(longest, row.suffix.size());
    }
    return longest;
}

// The stem cut so that every file named after it fits in a name of
// NAME_MAX bytes, at the start of a UTF-8 character so that no character
// is cut in two; the stem itself when it fits.
std::string stem_that_fits(const std::string& stem) {
    const std::size_t room = NAME_MAX - longest_suffix();
    if (stem.size() <= room) {
        return stem;
    }
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xc0) == 0x80) {
        end -= 1;
    }
    return stem.substr(0, end);
}

struct run_plan {
    std::vector<planned_input> inputs;
    // The inputs by device and inode, which no folder replaced may take
    // with it.
    file_identities identities;
    // The folders below the output folder that the run writes into, where
    // leftovers of earlier runs are looked for: "" is the output folder.
    std::set<std::string> parents;
};

run_plan plan(const std::vector<std::string>& operands) {
    std::vector<rip_input> inputs = find_inputs(operands);
    std::vector<std::string> names;
    for (const rip_input& input : inputs) {
        if (input.reason.empty()) {
            names.push_back(input.name);
        }
    }
    const std::vector<std::string> folders = unique_folder_names(names);
    run_plan planned;
    planned.parents.insert("");
    std::size_t next_folder = 0;
    for (rip_input& input : inputs) {
        std::string folder = input.reason.empty() ? folders[next_folder++] : "";
        struct stat status {};
        if (::stat(input.path.c_str(), &status) == 0) {
            planned.identities.insert({status.st_dev, status.st_ino});
        }
        for (std::size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
            planned.parents.insert(folder.substr(0, slash));
        }
        std::string stem_note;
        const std::string stem = stem_that_fits(input.stem);
        if (stem != input.stem) {
            stem_note = quoted_name(input.path) + ": the name is too long for memlens's files (" +
                        std::to_string(NAME_MAX) + " bytes with their ends): they are named after its first " +
                        std::to_string(stem.size()) + " bytes";
            input.stem = stem;
        }
        planned.inputs.push_back({std::move(input), std::move(folder), std::move(stem_note)});
    }
    return planned;
}

input_outcome refused_outcome(const std::string& input, const std::string& reason, const std::string& line) {
    input_outcome outcome;
    outcome.card.input = input;
    outcome.card.reason = reason;
    outcome.errors.push_back(line);
    return outcome;
}

// The frames replayed after the snapshot, recorded for the rip; a note
// when the run ended early (one that could not draw the first frame has
// the replay's own note).
animation_rip replay_animation(const regular_file& file, const std::string& input, unsigned count,
                               const given_replay_roms& given_replay, rom_choice& rom, const chosen_palette& palette,
                               std::uint8_t background) {
    animation_recorder recorder(count, palette, rom.rom.has_value() ? &*rom.rom : nullptr, background);
    const snapshot_file_frames replayed = replay_snapshot_file_frames(file, given_replay, rom.rom, count, recorder);
    for (const std::string& note : replayed.run.notes) {
        rom.notes.push_back(named_text(input, note));
    }
    if (replayed.run.frames > 0 && replayed.run.end_reason.empty() == false) {
        rom.notes.push_back(named_text(input, early_end_text(replayed.run, count)));
    }
    return recorder.finish(replayed.run);
}

// What every worker reads and writes into.
struct run_context {
    const rip_options& options;
    const given_files& given;
    const output_folder& output;
    const file_identities& identities;
};

input_outcome rip_one(const planned_input& planned, const run_context& run) {
    const rip_options& options = run.options;
    const std::optional<character_rom>& given_rom = run.given.character_rom;
    const given_replay_roms& given_replay = run.given.replay_roms;
    const chosen_palette& palette = run.given.palette;
    const rip_input& input = planned.input;
    if (input.reason.empty() == false) {
        return refused_outcome(input.path, input.reason, named_text(input.path, input.reason));
    }
    try {
        // On the heap: 64 KiB of RAM and more, once per worker.
        // One reading of the file serves every picture and the replay.
        const regular_file file(input.path, snapshot_image_limit);
        const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(file));
        rom_choice rom = choose_character_rom(*snapshot, input.path, given_rom, options.character_rom_file);
        std::optional<snapshot_file_replay> replayed;
        if (options.replays) {
            // Interlace pictures show the frame after too.
            replayed = replay_snapshot(file, given_replay, rom.rom, true);
            rom.notes.insert(rom.notes.end(), replayed->rom_notes.begin(), replayed->rom_notes.end());
        }
        std::optional<animation_rip> animation;
        if (options.replays && options.frame_count > 0) {
            animation = replay_animation(file, input.path, options.frame_count, given_replay, rom, palette,
                                         snapshot->vic_registers[background_color_register]);
        }
        snapshot_rip rip = rip_snapshot(*snapshot, rom, {.input = input.path, .stem = input.stem},
                                        replayed.has_value() ? &replayed->replay : nullptr, palette,
                                        animation.has_value() ? &*animation : nullptr, options.formats);
        const std::optional<std::string> kept =
            write_rip_folder(run.output, planned.folder, rip.files, input.path, run.identities);
        input_outcome outcome;
        outcome.card = std::move(rip.card);
        outcome.card.folder = planned.folder;
        outcome.notes = outcome.card.notes;
        if (planned.stem_note.empty() == false) {
            outcome.notes.push_back(planned.stem_note);
        }
        if (kept.has_value()) {
            outcome.notes.push_back(named_text(input.path, *kept));
        }
        return outcome;
    } catch (const refusal& refused) {
        return refused_outcome(input.path, refused.reason(), refused.what());
    } catch (const std::bad_alloc&) {
        return refused_outcome(input.path, "out of memory", named_text(input.path, "out of memory"));
    } catch (const std::exception& failed) {
        // A failure of the library (a file system error, a thread) refuses
        // this snapshot alone.
        return refused_outcome(input.path, failed.what(), named_text(input.path, failed.what()));
    }
}

std::size_t worker_count(const rip_options& options, std::size_t inputs) {
    std::size_t jobs = options.jobs;
    if (jobs == 0) {
        // The cores this process may run on, which a container or taskset
        // may hold below the machine's.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
        jobs = count > 0 ? static_cast<std::size_t>(count) : std::max(1u, std::thread::hardware_concurrency());
    }
    return std::max<std::size_t>(1, std::min(jobs, inputs));
}

// At most this many descriptors are open in a worker at once: the folder
// it writes into and the temporary folder in it, the file written (one at a
// time), the snapshot read, a ROM file or an earlier folder looked into,
// and one spare.
constexpr std::size_t descriptors_per_worker = 6;
// The run's own besides: the standard streams, the output folder and its
// lock, the cleanup thread, the folder search; with room to spare.
constexpr std::size_t descriptors_of_the_run = 16;

// `workers`, or as many as the limit of open files holds when it holds
// fewer; the soft limit is raised towards the hard one first, as far as
// the workers need.
std::size_t workers_within_descriptors(std::size_t workers) {
    const rlim_t needed = descriptors_of_the_run + descriptors_per_worker * workers;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) {
        return workers;
    }
    const rlim_t raised = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    if (raised > limit.rlim_cur) {
        rlimit wanted = limit;
        wanted.rlim_cur = raised;
        if (::setrlimit(RLIMIT_NOFILE, &wanted) == 0) {
            limit = wanted;
        }
    }
    if (limit.rlim_cur >= needed) {
        return workers;
    }
    const rlim_t room = limit.rlim_cur > descriptors_of_the_run ? limit.rlim_cur - descriptors_of_the_run : 0;
    return std::max<std::size_t>(1, static_cast<std::size_t>(room / descriptors_per_worker));
}

std::string summary_line(std::size_t ripped, std::size_t refused, const std::string& output) {
    return std::to_string(ripped) + (ripped == 1 ? " snapshot" : " snapshots") + " ripped, " + std::to_string(refused) +
           " refused, into " + quoted_name(output);
}

int run(int argc, const char* const* argv, int out_fd, int err_fd) {
    const rip_options options = read_rip_command_line(argc, argv);
    if (options.wants_help || options.wants_version) {
        return show_help_or_version(out_fd, options.wants_help, rip_usage_text(), program_name);
    }
    // One palette and one set of ROMs for the whole run, refused before any
    // snapshot is read when wrong.
    const given_files given = read_given_files(options);
    const chosen_palette& palette = given.palette;
    const output_folder output(options.output, program_name, err_fd);
    const run_plan planned = plan(options.inputs);
    const std::vector<planned_input>& inputs = planned.inputs;
    const sweep_result swept = remove_leftovers(output, planned.parents, planned.identities);
    if (options.is_quiet == false && swept.removed > 0) {
        say(program_name, err_fd,
            quoted_name(options.output) + ": removed " + std::to_string(swept.removed) +
                (swept.removed == 1 ? " temporary file or folder" : " temporary files and folders") +
                " of runs that ended early");
    }
    for (const std::string& line : swept.kept) {
        say(program_name, err_fd, line);
    }
    const run_context context{options, given, output, planned.identities};
    run_report report(program_name, err_fd, options.is_quiet, inputs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < inputs.size(); index = next++) {
            report.finish(index, rip_one(inputs[index], context));
        }
    };
    const std::size_t wanted = worker_count(options, inputs.size());
    const std::size_t workers = workers_within_descriptors(wanted);
    if (workers < wanted && options.is_quiet == false) {
        say(program_name, err_fd,
            std::to_string(workers) + " workers instead of " + std::to_string(wanted) +
                ": the limit of open files (ulimit -n) holds no more");
    }
    // The signals go to the cleanup thread, not to a worker; without it,
    // to the handler, which holds only for one thread.
    const bool has_cleanup_thread = start_signal_cleanup();
    const workers_run ran = run_workers(has_cleanup_thread ? workers : 1, work, start_system_thread);
    if (ran.started < workers && options.is_quiet == false) {
        say(program_name, err_fd,
            std::to_string(ran.started) + (ran.started == 1 ? " worker" : " workers") + " instead of " +
                std::to_string(workers) + ": the system gives no more threads" +
                (ran.shortfall.empty() ? "" : " (" + ran.shortfall + ")"));
    }
    const std::vector<rip_card> cards = report.cards();
    bool is_complete = report.refused() == 0;
    try {
        const std::string page = rip_page(cards, palette.description);
        write_rip_page(output, std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
    } catch (const refusal& refused) {
        say(program_name, err_fd, refused.what());
        is_complete = false;
    }
    const std::size_t ripped = inputs.size() - report.refused();
    if (write_line(out_fd, std::string(program_name) + ": " + summary_line(ripped, report.refused(), options.output)) ==
        false) {
        return exit_refused;
    }
    return is_complete ? exit_success : exit_refused;
}

}  // namespace

int run_rip(int argc, const char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd, err_fd); });
}

}  // namespace memlens
