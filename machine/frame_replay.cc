#include "machine/frame_replay.h"

#include <memory>
#include <span>

#include "common/hex_text.h"
#include "machine/c64_machine.h"

namespace memlens {

namespace {

// One frame as the capture takes it at its end.
struct captured_frame {
    std::optional<indexed_image> image;
    std::vector<sprite_in_frame> sprites;
    std::vector<register_write> writes;
    std::array<std::uint8_t, vic_register_count> start_registers{};
    std::uint16_t start_bank = 0;
    std::vector<bank_switch> bank_switches;
    // The character ROM fetches that missed while it was drawn, and the
    // first ROM a CPU read missed before its end.
    std::uint64_t misses = 0;
    std::optional<rom_kind> missed_rom;
};

// Waits for the second start of a frame: the first ends the partial frame
// the snapshot stood in, the second the whole frame after it (and a third
// the frame after that, when it is asked for). Each frame is taken at that
// cycle, before the rest of the instruction draws more of the next one.
class frame_capture final : public cycle_watch {
public:
    // `state` is the one the machine started from; `frames` is 1 or 2.
    frame_capture(const replay_state& state, std::size_t frames)
        : registers_(state.vic.registers), timing_(timing_of(state.vic.model)), wanted_(frames) {}

    // `machine` must outlive the capture.
    void watch(const c64_machine& machine) { machine_ = &machine; }

    void cycle_ended(const vic_ii& vic) override {
        if (taken_ == wanted_) {
            return;
        }
        if (vic.has_begun_frame() == false) {
            if (starts_ >= 1) {
                watch_bank(vic);
            }
            return;
        }
        starts_ += 1;
        const std::uint64_t misses = machine_ == nullptr ? 0 : machine_->character_rom_misses();
        if (starts_ == 1) {
            // The writes before the frame's first cycle, on the snapshot's
            // registers; those of that cycle are the frame's own.
            std::size_t end = vic.writes().size();
            while (end > 0 && vic.writes()[end - 1].line == 0 && vic.writes()[end - 1].cycle == 0) {
                end -= 1;
            }
            apply(std::span(vic.writes()).first(end));
            begin_frame(misses);
            return;
        }
        captured_frame& ended = frames_[taken_];
        ended.misses = misses - misses_before_frame_;
        ended.missed_rom = machine_ == nullptr ? std::nullopt : machine_->missed_rom();
        ended.image = vic.frame();
        ended.sprites = vic.sprites_shown();
        ended.writes = vic.writes();
        // The CPU's access of this cycle came before the chip began the next
        // frame: a write it made belongs to that frame.
        while (ended.writes.empty() == false && ended.writes.back().line == 0 && ended.writes.back().cycle == 0) {
            ended.writes.pop_back();
        }
        taken_ += 1;
        if (taken_ < wanted_) {
            apply(ended.writes);
            begin_frame(misses);
        }
    }

    bool has_frame() const { return taken_ >= 1; }
    bool has_every_frame() const { return taken_ == wanted_; }
    // Whether the frame fetched from the character ROM that the machine does
    // not hold: then it is not the frame the user saw.
    bool misses_character_rom() const { return frames_[0].misses != 0; }
    // The first ROM that a CPU read needed before the frame's end, which
    // the machine does not hold.
    std::optional<rom_kind> missed_rom() const { return frames_[0].missed_rom; }

    void hand_over(frame_replay& replay) {
        take(frames_[0], replay);
        // The frame after counts only as the machine showed it: with every
        // ROM it read and fetched.
        const captured_frame& next = frames_[1];
        if (has_every_frame() && wanted_ == 2 && next.misses == 0 && next.missed_rom.has_value() == false) {
            auto following = std::make_shared<frame_replay>();
            following->model = replay.model;
            take(frames_[1], *following);
            replay.next = std::move(following);
        }
    }

private:
    static void take(captured_frame& captured, frame_replay& replay) {
        replay.frame = std::move(captured.image);
        replay.sprites_in_frame = std::move(captured.sprites);
        replay.writes = std::move(captured.writes);
        replay.start_registers = captured.start_registers;
        replay.start_bank = captured.start_bank;
        replay.bank_switches = std::move(captured.bank_switches);
    }

    void apply(std::span<const register_write> writes) {
        for (const register_write& write : writes) {
            registers_[write.reg & (registers_.size() - 1)] = write.value;
        }
    }

    void begin_frame(std::uint64_t misses) {
        misses_before_frame_ = misses;
        bank_ = machine_ == nullptr ? 0 : machine_->vic_bank();
        frames_[taken_].start_registers = registers_;
        frames_[taken_].start_bank = bank_;
    }

    // The pins changed in the CPU's access of the cycle that just ended,
    // which the chip then ran with the new bank: the change is kept with
    // that cycle's position, one before the chip's.
    void watch_bank(const vic_ii& vic) {
        const std::uint16_t bank = machine_ == nullptr ? 0 : machine_->vic_bank();
        if (bank == bank_) {
            return;
        }
        bank_ = bank;
        unsigned line = vic.raster_line();
        unsigned cycle = vic.raster_cycle();
        if (cycle == 0) {
            cycle = timing_.cycles_per_line;
            line = (line + timing_.lines - 1) % timing_.lines;
        }
        frames_[taken_].bank_switches.push_back({.line = line, .cycle = cycle - 1, .bank = bank});
    }

    const c64_machine* machine_ = nullptr;
    std::array<std::uint8_t, vic_register_count> registers_;
    frame_timing timing_;
    std::size_t wanted_;
    std::size_t taken_ = 0;
    int starts_ = 0;
    std::uint64_t misses_before_frame_ = 0;
    std::uint16_t bank_ = 0;
    std::array<captured_frame, 2> frames_;
};

std::string missed_rom_reason(rom_kind kind) {
    switch (kind) {
    case rom_kind::kernal:
        return "the frame needs the KERNAL ROM, which the snapshot does not hold; give it with --kernal FILE";
    case rom_kind::basic:
        return "the frame needs the BASIC ROM, which the snapshot does not hold; give it with --basic FILE";
    case rom_kind::character:
        break;
    }
    return "the frame needs the character ROM, which the snapshot does not hold; give it with --chargen FILE";
}

std::string jam_reason(std::uint8_t opcode, std::uint16_t address) {
    return "the CPU jammed on opcode $" + hex_digits(opcode, 2) + " at " + c64_address_text(address) +
           " before the frame was drawn";
}

// Why the machine cannot run this state at all, or empty.
std::string reason_not_to_run(const replay_state& state) {
    if (state.is_exrom_asserted || state.is_game_asserted) {
        return "the snapshot's cartridge lines select a cartridge, which the replay does not have";
    }
    if (state.cpu.is_jammed) {
        return "the snapshot's CPU is jammed at " + c64_address_text(state.cpu.registers.pc) +
               ", so nothing it would do shows";
    }
    return {};
}

// Steps the CPU until `capture` holds the frame, within `limit` cycles; the
// reason to stop before, or empty.
std::string run_to_frame_end(c64_machine& machine, const frame_capture& capture, std::uint64_t limit) {
    while (capture.has_frame() == false) {
        if (machine.cycles() >= limit) {
            return "the VIC-II did not draw a whole frame within two frames' cycles";
        }
        const std::uint16_t address = machine.cpu().registers().pc;
        const step_outcome outcome = machine.step();
        if (capture.has_frame()) {
            break;
        }
        if (outcome.kind == step_kind::jammed || machine.cpu().is_jammed()) {
            return jam_reason(outcome.opcode, address);
        }
        if (const std::optional<rom_kind> missed = machine.missed_rom(); missed.has_value()) {
            return missed_rom_reason(*missed);
        }
    }
    // The step that ended the frame may have read a missing ROM before its
    // end; one that it read after does not show.
    if (const std::optional<rom_kind> missed = capture.missed_rom(); missed.has_value()) {
        return missed_rom_reason(*missed);
    }
    return {};
}

// Steps the CPU on until `capture` holds the frame after too, or the
// machine cannot go on (the limit, a jam, a ROM it lacks): then there is
// none.
void run_to_next_frame_end(c64_machine& machine, const frame_capture& capture) {
    while (capture.has_every_frame() == false && machine.is_at_limit() == false) {
        const step_outcome outcome = machine.step();
        if (capture.has_every_frame()) {
            return;
        }
        if (outcome.kind == step_kind::jammed || machine.cpu().is_jammed() || machine.missed_rom().has_value()) {
            return;
        }
    }
}

}  // namespace

frame_replay replay_frame(const replay_state& state, const replay_roms& roms, bool runs_next_frame) {
    frame_replay replay;
    replay.model = state.vic.model;
    replay.fallback_reason = reason_not_to_run(state);
    if (replay.fallback_reason.empty() == false) {
        return replay;
    }
    // From the snapshot's position to the next start of a frame is less than
    // a frame, and the frame itself is one more: two frames of cycles are
    // enough for every state, and nothing runs past them.
    const std::uint64_t frame_cycles = timing_of(state.vic.model).cycles_per_frame();
    const std::uint64_t cycle_limit = (runs_next_frame ? 3 : 2) * frame_cycles;
    frame_capture capture(state, runs_next_frame ? 2 : 1);
    // The machine holds its own 64 KiB of RAM and the ROMs; on the heap, not
    // on the stack.
    const auto machine =
        std::make_unique<c64_machine>(state, roms, machine_options{.cycle_limit = cycle_limit, .watch = &capture});
    capture.watch(*machine);
    replay.fallback_reason = run_to_frame_end(*machine, capture, 2 * frame_cycles);
    if (runs_next_frame && replay.fallback_reason.empty()) {
        run_to_next_frame_end(*machine, capture);
    }
    replay.cycles = machine->cycles();
    if (replay.fallback_reason.empty() == false) {
        return replay;
    }
    // Drawing the cells as blocks, as the one-instant picture does, would
    // need the chip to know which fetches missed; the one-instant picture
    // stands in instead, and draws them so.
    if (capture.misses_character_rom()) {
        replay.fallback_reason =
            "the frame shows the character ROM, which the snapshot does not hold; give it with --chargen FILE";
        return replay;
    }
    capture.hand_over(replay);
    return replay;
}

}  // namespace memlens
