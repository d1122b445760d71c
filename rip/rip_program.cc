#include "rip/rip_program.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/character_rom_search.h"
#include "common/companion_run.h"
#include "common/output_writer.h"
#include "common/palette_choice.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "common/signal_cleanup.h"
#include "common/text_output.h"
#include "common/vice_snapshot.h"
#include "companion/given_files.h"
#include "companion/snapshot_pictures.h"
#include "rip/command_line.h"
#include "rip/folder_names.h"
#include "rip/folder_writer.h"
#include "rip/input_search.h"
#include "rip/page/earlier_rips.h"
#include "rip/page/page.h"
#include "rip/run_index.h"
#include "rip/run_report.h"
#include "rip/run_roms.h"
#include "rip/snapshot_rip.h"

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
};

std::vector<planned_input> plan(const std::vector<std::string>& operands) {
    std::vector<rip_input> inputs = find_inputs(operands);
    std::vector<std::string> names;
    for (const rip_input& input : inputs) {
        if (input.reason.empty()) {
            names.push_back(input.name);
        }
    }
    const std::vector<std::string> folders = unique_folder_names(names);
    std::vector<planned_input> planned;
    std::size_t next_folder = 0;
    for (rip_input& input : inputs) {
        std::string folder = input.reason.empty() ? folders[next_folder++] : "";
        planned.push_back({std::move(input), std::move(folder)});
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

input_outcome rip_one(const planned_input& planned, const rip_options& options, const outside_roms& roms,
                      const chosen_palette& palette) {
    const rip_input& input = planned.input;
    if (input.reason.empty() == false) {
        return refused_outcome(input.path, input.reason, input.path + ": " + input.reason);
    }
    try {
        // On the heap: 64 KiB of RAM and more, once per worker.
        // One reading of the file serves every picture and the replay.
        const regular_file file(input.path, snapshot_image_limit);
        const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(file));
        const bool holds_roms = snapshot->character_rom.has_value();
        rom_choice rom = choose_character_rom(
            *snapshot, input.path, holds_roms ? roms.given_character : roms.lent_character, options.character_rom_file);
        std::optional<replayed_snapshot> replayed;
        if (options.replays) {
            replayed = replay_snapshot(file, holds_roms ? roms.given_replay : roms.lent_replay, rom.rom);
            rom.notes.insert(rom.notes.end(), replayed->rom_notes.begin(), replayed->rom_notes.end());
        }
        snapshot_rip rip = rip_snapshot(*snapshot, rom, {.input = input.path, .stem = input.stem},
                                        replayed.has_value() ? &replayed->replay : nullptr, palette, options.scale);
        write_rip_folder(options.output, planned.folder, rip.files, input.path);
        input_outcome outcome;
        outcome.card = std::move(rip.card);
        outcome.card.folder = planned.folder;
        // The notes of missing ROMs are the run's one line (missing_roms_line).
        outcome.notes = std::move(rip.console_notes);
        outcome.lacks_roms = rip.lacks_roms;
        return outcome;
    } catch (const other_machine_refusal& other) {
        if (input.is_found == false) {
            return refused_outcome(input.path, other.reason(), other.what());
        }
        // Found in a folder beside the C64's snapshots: passed over.
        input_outcome outcome;
        outcome.card.input = input.path;
        outcome.card.reason = other.reason();
        outcome.card.is_skipped = true;
        // Said even when quiet, as a refusal is: an input not ripped.
        outcome.errors.push_back(input.path + ": skipped: " + other.reason());
        return outcome;
    } catch (const refusal& refused) {
        return refused_outcome(input.path, refused.reason(), refused.what());
    } catch (const std::bad_alloc&) {
        return refused_outcome(input.path, "out of memory", input.path + ": out of memory");
    } catch (const std::exception& failed) {
        // A failure of the library (a file system error, a thread) refuses
        // this snapshot alone.
        return refused_outcome(input.path, failed.what(), input.path + ": " + failed.what());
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

std::string summary_line(std::size_t ripped, std::size_t refused, std::size_t skipped, const std::string& output) {
    return std::to_string(ripped) + (ripped == 1 ? " snapshot" : " snapshots") + " ripped, " + std::to_string(refused) +
           " refused, " + (skipped == 0 ? "" : std::to_string(skipped) + " skipped, ") + "into " + output;
}

// What the run lends to the snapshots without ROMs, said once; nothing
// when the user gave every ROM a rip can use.
run_roms lent_roms(const std::vector<planned_input>& inputs, const rip_options& options, const given_files& given,
                   std::size_t workers, int err_fd) {
    const bool needs_replay_roms = options.replays && (given.replay_roms.kernal.has_value() == false ||
                                                       given.replay_roms.basic.has_value() == false);
    if (given.character_rom.has_value() && needs_replay_roms == false) {
        return {};
    }
    std::vector<std::string> paths;
    for (const planned_input& planned : inputs) {
        if (planned.input.reason.empty()) {
            paths.push_back(planned.input.path);
        }
    }
    run_roms lent = find_run_roms(paths, workers);
    if (lent.note.empty() == false && options.is_quiet == false) {
        say(program_name, err_fd, lent.note);
    }
    return lent;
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

int run(int argc, const char* const* argv, int out_fd, int err_fd) {
    const rip_options options = read_rip_command_line(argc, argv);
    if (options.wants_help || options.wants_version) {
        return show_help_or_version(out_fd, options.wants_help, rip_usage_text(), program_name);
    }
    // One palette and one set of ROMs for the whole run, refused before any
    // snapshot is read when wrong.
    const given_files given = read_given_files(options);
    const chosen_palette& palette = given.palette;
    make_folders(options.output);
    const std::vector<planned_input> inputs = plan(options.inputs);
    const std::size_t workers = worker_count(options, inputs.size());
    const outside_roms roms =
        outside_roms_of(given.character_rom, given.replay_roms, lent_roms(inputs, options, given, workers, err_fd));
    run_report report(program_name, err_fd, options.is_quiet, inputs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < inputs.size(); index = next++) {
            report.finish(index, rip_one(inputs[index], options, roms, palette));
        }
    };
    if (workers == 1) {
        work();
    } else {
        // The signals go to the cleanup thread, not to a worker.
        start_signal_cleanup();
        std::vector<std::thread> threads;
        for (std::size_t n = 0; n < workers; ++n) {
            threads.emplace_back(work);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    const std::vector<rip_card> cards = report.cards();
    if (report.lacking_roms() > 0 && options.is_quiet == false) {
        say(program_name, err_fd, missing_roms_line(report.lacking_roms()));
    }
    bool is_complete = report.refused() == 0;
    try {
        // Before the page, which is the last file a run writes.
        const std::string index = run_index_text(cards);
        write_output_file(options.output + "/" + run_index_name,
                          std::span(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()));
    } catch (const refusal& refused) {
        say(program_name, err_fd, refused.what());
        is_complete = false;
    }
    try {
        const std::string page = rip_page(with_earlier_rips(cards, options, err_fd), palette.description);
        write_output_file(options.output + "/index.html",
                          std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
    } catch (const refusal& refused) {
        say(program_name, err_fd, refused.what());
        is_complete = false;
    }
    const std::size_t ripped = inputs.size() - report.refused() - report.skipped();
    if (write_line(out_fd, std::string(program_name) + ": " +
                               summary_line(ripped, report.refused(), report.skipped(), options.output)) == false) {
        return exit_refused;
    }
    return is_complete ? exit_success : exit_refused;
}

}  // namespace

int run_rip(int argc, const char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd, err_fd); });
}

}  // namespace memlens
