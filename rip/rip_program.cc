#include "rip/rip_program.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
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
#include "rip/page/page.h"
#include "rip/run_report.h"
#include "rip/snapshot_rip.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-rip";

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

input_outcome rip_one(const planned_input& planned, const rip_options& options,
                      const std::optional<character_rom>& given_rom, const given_replay_roms& given_replay,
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
        rom_choice rom = choose_character_rom(*snapshot, input.path, given_rom, options.character_rom_file);
        std::optional<replayed_snapshot> replayed;
        if (options.replays) {
            replayed = replay_snapshot(file, given_replay, rom.rom);
            rom.notes.insert(rom.notes.end(), replayed->rom_notes.begin(), replayed->rom_notes.end());
        }
        snapshot_rip rip = rip_snapshot(*snapshot, rom, {.input = input.path, .stem = input.stem},
                                        replayed.has_value() ? &replayed->replay : nullptr, palette);
        write_rip_folder(options.output, planned.folder, rip.files, input.path);
        input_outcome outcome;
        outcome.card = std::move(rip.card);
        outcome.card.folder = planned.folder;
        outcome.notes = outcome.card.notes;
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

std::string summary_line(std::size_t ripped, std::size_t refused, const std::string& output) {
    return std::to_string(ripped) + (ripped == 1 ? " snapshot" : " snapshots") + " ripped, " + std::to_string(refused) +
           " refused, into " + output;
}

int run(int argc, const char* const* argv, int out_fd, int err_fd) {
    const rip_options options = read_rip_command_line(argc, argv);
    if (options.wants_help || options.wants_version) {
        return show_help_or_version(out_fd, options.wants_help, rip_usage_text(), program_name);
    }
    // One palette and one set of ROMs for the whole run, refused before any
    // snapshot is read when wrong.
    const given_files given = read_given_files(options);
    const std::optional<character_rom>& given_rom = given.character_rom;
    const given_replay_roms& given_replay = given.replay_roms;
    const chosen_palette& palette = given.palette;
    make_folders(options.output);
    const std::vector<planned_input> inputs = plan(options.inputs);
    run_report report(program_name, err_fd, options.is_quiet, inputs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < inputs.size(); index = next++) {
            report.finish(index, rip_one(inputs[index], options, given_rom, given_replay, palette));
        }
    };
    const std::size_t workers = worker_count(options, inputs.size());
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
    bool is_complete = report.refused() == 0;
    try {
        const std::string page = rip_page(cards, palette.description);
        write_output_file(options.output + "/index.html",
                          std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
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
