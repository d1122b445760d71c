#include "rip/rip_program.h"

#include <limits.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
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
#include "rip/page/earlier_rips.h"
#include "rip/page/page.h"
#include "rip/run_index.h"
#include "rip/run_report.h"
#include "rip/run_roms.h"
#include "rip/snapshot_rip.h"
#include "rip/worker_pool.h"
#include "vice/snapshot_file_replay.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-rip";

// Where a run looked for the ROMs a snapshot lacked.
constexpr std::string_view no_rom_sources =
    "no C64ROM record of its own or lent by another snapshot of the run, no --chargen, --kernal or --basic file, "
    "none in a VICE data folder";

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

// The ROMs from outside the snapshots: the files the user gave, and the
// same with what the run lends (run_roms) where the user gave none, for
// the snapshots that hold no ROMs of their own.
struct outside_roms {
    std::optional<character_rom> given_character;
    given_replay_roms given_replay;
    std::optional<character_rom> lent_character;
    given_replay_roms lent_replay;
};

outside_roms outside_roms_of(std::optional<character_rom> given_character, given_replay_roms given_replay,
                             run_roms lent) {
    outside_roms roms{.given_character = given_character,
                      .given_replay = given_replay,
                      .lent_character = given_character.has_value() ? given_character : lent.character,
                      .lent_replay = std::move(given_replay)};
    if (roms.lent_replay.kernal.has_value() == false) {
        roms.lent_replay.kernal = std::move(lent.kernal);
    }
    if (roms.lent_replay.basic.has_value() == false) {
        roms.lent_replay.basic = std::move(lent.basic);
    }
    return roms;
}

// The frames replayed after the snapshot, recorded for the rip; a note
// when the run ended early (one that could not draw the first frame has
// the replay's own note).
animation_rip replay_animation(const regular_file& file, const std::string& input, unsigned count,
                               const given_replay_roms& given_replay, rom_choice& rom, const chosen_palette& palette,
                               std::uint8_t background, std::size_t scale) {
    animation_recorder recorder(count, palette, rom.rom.has_value() ? &*rom.rom : nullptr, background, scale);
    const snapshot_file_frames replayed = replay_snapshot_file_frames(file, given_replay, rom.rom, count, recorder);
    for (const std::string& note : replayed.run.notes) {
        rom.notes.push_back(named_text(input, note));
    }
    if (replayed.run.frames > 0 && replayed.run.end_reason.empty() == false) {
        rom.notes.push_back(named_text(input, early_end_text(replayed.run, count)));
    }
    return recorder.finish(replayed.run);
}

// The snapshots that wait for the ROMs the run lends, and the census that
// decides them.
struct lending {
    rom_census census;
    struct waiting_rip {
        std::size_t index = 0;
        // The snapshot as it was read, so that its rip comes from that one
        // reading; empty when the file was not read whole or the images
        // held would pass waiting_image_budget: then it is read again.
        std::vector<std::uint8_t> image;
    };
    std::mutex mutex;
    std::vector<waiting_rip> waiting;
    std::size_t held_bytes = 0;
};

// Images held for the snapshots waiting for lent ROMs, at most: the memory
// of a run stays flat whatever its number of snapshots.
constexpr std::size_t waiting_image_budget = std::size_t{64} << 20;

// What every worker reads and writes into.
struct run_context {
    const rip_options& options;
    const given_files& given;
    const output_folder& output;
    const file_identities& identities;
};

// The rip of input `index`, from `image` when it is given (the snapshot as
// an earlier reading found it), else from a reading of the file. None when
// `lender` is given and the snapshot, which holds no ROMs, needed one: it
// waits, unwritten, in the lender for what the run lends it; the lender's
// census counts the ROMs of those that hold them, from the same reading.
std::optional<input_outcome> rip_one(const planned_input& planned, std::size_t index, const run_context& run,
                                     const outside_roms& roms, lending* lender,
                                     const std::vector<std::uint8_t>* image = nullptr) {
    const rip_options& options = run.options;
    const chosen_palette& palette = run.given.palette;
    const rip_input& input = planned.input;
    if (input.reason.empty() == false) {
        return refused_outcome(input.path, input.reason, named_text(input.path, input.reason));
    }
    try {
        // On the heap: 64 KiB of RAM and more, once per worker.
        // One reading of the file serves every picture and the replay.
        const auto file = image != nullptr ? std::make_unique<regular_file>(input.path, *image)
                                           : std::make_unique<regular_file>(input.path, snapshot_image_limit);
        const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(*file));
        const bool holds_own = holds_roms(*snapshot);
        if (lender != nullptr && holds_own) {
            lender->census.count(index, *snapshot);
        }
        rom_choice rom = choose_character_rom(
            *snapshot, input.path, holds_own ? roms.given_character : roms.lent_character, options.character_rom_file);
        std::optional<snapshot_file_replay> replayed;
        if (options.replays) {
            // Interlace pictures show the frame after too.
            replayed = replay_snapshot(*file, holds_own ? roms.given_replay : roms.lent_replay, rom.rom, true);
            rom.notes.insert(rom.notes.end(), replayed->rom_notes.begin(), replayed->rom_notes.end());
        }
        std::optional<animation_rip> animation;
        if (options.replays && options.frame_count > 0) {
            animation = replay_animation(*file, input.path, options.frame_count,
                                         holds_own ? roms.given_replay : roms.lent_replay, rom, palette,
                                         snapshot->vic_registers[background_color_register], options.scale);
        }
        snapshot_rip rip = rip_snapshot(*snapshot, rom, {.input = input.path, .stem = input.stem},
                                        replayed.has_value() ? &replayed->replay : nullptr, palette,
                                        animation.has_value() ? &*animation : nullptr, options.formats, options.scale);
        if (lender != nullptr && holds_own == false && rip.lacks_roms) {
            lender->census.count_lacking();
            const std::lock_guard<std::mutex> lock(lender->mutex);
            lending::waiting_rip waiting{.index = index, .image = {}};
            if (file->is_read_whole() && lender->held_bytes + file->image().size() <= waiting_image_budget) {
                waiting.image.assign(file->image().begin(), file->image().end());
                lender->held_bytes += waiting.image.size();
            }
            lender->waiting.push_back(std::move(waiting));
            return std::nullopt;
        }
        const std::optional<std::string> kept =
            write_rip_folder(run.output, planned.folder, rip.files, input.path, run.identities);
        input_outcome outcome;
        outcome.card = std::move(rip.card);
        outcome.card.folder = planned.folder;
        // The notes of missing ROMs are the run's one line (missing_roms_line).
        outcome.notes = std::move(rip.console_notes);
        outcome.lacks_roms = rip.lacks_roms;
        if (planned.stem_note.empty() == false) {
            outcome.notes.push_back(planned.stem_note);
        }
        if (kept.has_value()) {
            outcome.notes.push_back(named_text(input.path, *kept));
        }
        return outcome;
    } catch (const other_machine_refusal& other) {
        if (input.is_found == false) {
            return refused_outcome(input.path, other.reason(), named_text(input.path, other.reason()));
        }
        // Found in a folder beside the C64's snapshots: passed over.
        input_outcome outcome;
        outcome.card.input = input.path;
        outcome.card.reason = other.reason();
        outcome.card.is_skipped = true;
        // Said even when quiet, as a refusal is: an input not ripped.
        outcome.errors.push_back(named_text(input.path, "skipped: " + other.reason()));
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

// Whether the run may lend ROMs: the user did not give every ROM a rip can
// use.
bool may_lend_roms(const rip_options& options, const given_files& given) {
    const bool needs_replay_roms = options.replays && (given.replay_roms.kernal.has_value() == false ||
                                                       given.replay_roms.basic.has_value() == false);
    return given.character_rom.has_value() == false || needs_replay_roms;
}

// The one line of a run whose snapshots lacked ROMs, instead of a note for
// each picture of each of them; their rip.json and cards keep those notes.
std::string missing_roms_line(std::size_t snapshots) {
    return std::to_string(snapshots) + (snapshots == 1 ? " snapshot lacks" : " snapshots lack") + " a ROM it needs (" +
           std::string(no_rom_sources) +
           "): text cells are drawn as blocks, and fonts, sprite blocks and replays that need a ROM are left out; "
           "each one's notes in rip.json and on the page say which";
}

// The run's cards, then those of the rip folders that earlier runs left in
// the output folder, read back from their rip.json.
std::vector<rip_card> with_earlier_rips(const std::vector<rip_card>& cards, const rip_options& options, int err_fd) {
    std::set<std::string> known;
    for (const rip_card& card : cards) {
        if (card.is_ripped) {
            known.insert(card.folder);
        }
    }
    earlier_rips earlier = find_earlier_rips(options.output, known);
    if (options.is_quiet == false) {
        for (const std::string& note : earlier.notes) {
            say(program_name, err_fd, note);
        }
    }
    std::vector<rip_card> all = cards;
    all.insert(all.end(), std::make_move_iterator(earlier.cards.begin()), std::make_move_iterator(earlier.cards.end()));
    return all;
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

std::string summary_line(std::size_t ripped, std::size_t refused, std::size_t skipped, const std::string& output) {
    return std::to_string(ripped) + (ripped == 1 ? " snapshot" : " snapshots") + " ripped, " + std::to_string(refused) +
           " refused, " + (skipped == 0 ? "" : std::to_string(skipped) + " skipped, ") + "into " + quoted_name(output);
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
    const std::size_t wanted = worker_count(options, inputs.size());
    const std::size_t workers = workers_within_descriptors(wanted);
    if (workers < wanted && options.is_quiet == false) {
        say(program_name, err_fd,
            std::to_string(workers) + " workers instead of " + std::to_string(wanted) +
                ": the limit of open files (ulimit -n) holds no more");
    }
    // The signals go to the cleanup thread, not to a worker; without it,
    // to the handler, which holds only for one thread. A run of one worker
    // is one thread: the handler serves it, and no thread is started.
    const bool has_cleanup_thread = workers > 1 && start_signal_cleanup();
    // Runs `rip` on each of `indices` with the workers, and says once when
    // the system gave fewer threads than asked for.
    bool is_shortfall_said = false;
    const auto rip_all = [&](const std::vector<std::size_t>& indices, const std::function<void(std::size_t)>& rip) {
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t at = next++; at < indices.size(); at = next++) {
                rip(indices[at]);
            }
        };
        const std::size_t wanted_here = std::min(workers, std::max<std::size_t>(1, indices.size()));
        const workers_run ran = run_workers(has_cleanup_thread ? wanted_here : 1, work, start_system_thread);
        if (ran.started < wanted_here && options.is_quiet == false && is_shortfall_said == false) {
            is_shortfall_said = true;
            report.say_now(std::to_string(ran.started) + (ran.started == 1 ? " worker" : " workers") + " instead of " +
                           std::to_string(wanted_here) + ": the system gives no more threads" +
                           (ran.shortfall.empty() ? "" : " (" + ran.shortfall + ")"));
        }
    };
    // First the snapshots with their own ROMs, and those that need none;
    // the others wait for the census of the ROMs, then take what the run
    // lends them.
    lending lender;
    lending* const lends = may_lend_roms(options, given) ? &lender : nullptr;
    const outside_roms own_roms = outside_roms_of(given.character_rom, given.replay_roms, {});
    std::vector<std::size_t> all(inputs.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    rip_all(all, [&](std::size_t index) {
        std::optional<input_outcome> outcome = rip_one(inputs[index], index, context, own_roms, lends);
        if (outcome.has_value()) {
            report.finish(index, std::move(*outcome));
        }
    });
    if (lender.waiting.empty() == false) {
        std::sort(lender.waiting.begin(), lender.waiting.end(),
                  [](const lending::waiting_rip& a, const lending::waiting_rip& b) { return a.index < b.index; });
        std::vector<std::string> paths;
        for (const planned_input& each : inputs) {
            paths.push_back(each.input.path);
        }
        run_roms lent = lender.census.lent(paths);
        if (lent.note.empty() == false && options.is_quiet == false) {
            report.say_now(lent.note);
        }
        const outside_roms lent_roms = outside_roms_of(given.character_rom, given.replay_roms, std::move(lent));
        std::vector<std::size_t> waiting(lender.waiting.size());
        std::iota(waiting.begin(), waiting.end(), std::size_t{0});
        rip_all(waiting, [&](std::size_t at) {
            lending::waiting_rip& each = lender.waiting[at];
            const std::vector<std::uint8_t>* image = each.image.empty() ? nullptr : &each.image;
            report.finish(each.index, *rip_one(inputs[each.index], each.index, context, lent_roms, nullptr, image));
            // Its memory goes as soon as it is ripped.
            std::vector<std::uint8_t>().swap(each.image);
        });
    }
    const std::vector<rip_card> cards = report.cards();
    if (report.lacking_roms() > 0 && options.is_quiet == false) {
        say(program_name, err_fd, missing_roms_line(report.lacking_roms()));
    }
    bool is_complete = report.refused() == 0;
    // Both written before either is flushed, so that one flush holds both.
    std::optional<pending_run_file> index_file;
    try {
        // Before the page, which is the last file a run writes.
        const std::string index = run_index_text(cards);
        index_file.emplace(output, run_index_name, run_index_head,
                           std::span(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()));
    } catch (const refusal& refused) {
        say(program_name, err_fd, refused.what());
        is_complete = false;
    }
    std::optional<pending_run_file> page_file;
    try {
        const std::string page = rip_page(with_earlier_rips(cards, options, err_fd), palette.description);
        page_file.emplace(output, page_name, page_head,
                          std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
    } catch (const refusal& refused) {
        say(program_name, err_fd, refused.what());
        is_complete = false;
    }
    for (std::optional<pending_run_file>* file : {&index_file, &page_file}) {
        try {
            if (file->has_value()) {
                (*file)->place();
            }
        } catch (const refusal& refused) {
            say(program_name, err_fd, refused.what());
            is_complete = false;
        }
    }
    const std::size_t ripped = inputs.size() - report.refused() - report.skipped();
    if (write_line(out_fd, std::string(program_name) + ": " +
                               summary_line(ripped, report.refused(), report.skipped(), options.output)) == false) {
        refuse_for_errno(standard_output_name, "cannot write", errno);
    }
    return is_complete ? exit_success : exit_refused;
}

}  // namespace

int run_rip(int argc, const char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd, err_fd); });
}

}  // namespace memlens
