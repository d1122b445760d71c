// Runs the machine of a VICE snapshot for a number of frames, every frame
// drawn, and prints the cycles it ran: bench/replay_instructions.sh runs it
// under callgrind for two frame counts and divides the instructions between
// them by the cycles between them, the cost of one emulated cycle.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/refusal.h"
#include "common/regular_file.h"
#include "machine/c64_machine.h"
#include "machine/replay_state.h"
#include "vice/vice_snapshot.h"

namespace {

int run(const char* path, unsigned frames) {
    const memlens::regular_file file(path);
    memlens::read_snapshot_header(file);
    memlens::replay_state_reading reading = memlens::read_replay_state(file);
    if (reading.state == nullptr) {
        std::fprintf(stderr, "replay_speed: %s: %s\n", path, reading.problem.c_str());
        return 1;
    }
    const std::uint64_t cycles_per_frame = memlens::timing_of(reading.state->vic.model).cycles_per_frame();
    const std::uint64_t limit = std::uint64_t{frames + 1} * cycles_per_frame;
    const auto machine = std::make_unique<memlens::c64_machine>(*reading.state, memlens::replay_roms{},
                                                                memlens::machine_options{.cycle_limit = limit});
    unsigned begun = 0;
    while (begun < frames + 1 && machine->is_at_limit() == false) {
        machine->step();
        if (machine->cpu().is_jammed()) {
            std::fprintf(stderr, "replay_speed: the CPU jammed\n");
            return 1;
        }
        // The frames begun so far: the raster's frame count from the start.
        begun = static_cast<unsigned>(machine->cycles() / cycles_per_frame);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(machine->cycles()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: replay_speed SNAPSHOT FRAMES\n");
        return 2;
    }
    try {
        return run(argv[1], static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    } catch (const memlens::refusal& refused) {
        std::fprintf(stderr, "replay_speed: %s\n", refused.reason().c_str());
        return 1;
    }
}
