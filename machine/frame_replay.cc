#include "machine/frame_replay.h"

#include <memory>

#include "common/hex_text.h"
#include "machine/c64_machine.h"
#include "machine/frame_record.h"

namespace memlens {

namespace {

// Waits for the second start of a frame: the first ends the partial frame
// the snapshot stood in, the second the whole frame after it. The frame is
// taken at that cycle, before the rest of the instruction draws more of
// the next one, with what the frame record collected of it.
class frame_capture final : public cycle_watch {
public:
    // `machine` must outlive the capture.
    void watch(const c64_machine& machine) { machine_ = &machine; }

    void vic_written(const vic_ii& vic, std::uint8_t reg, std::uint8_t value) override {
        record_.vic_written(vic, reg, value);
    }

    void cycle_ended(const vic_ii& vic, const vic_bus& memory) override {
        record_.cycle_ended(vic, memory);
        if (vic.has_begun_frame() == false || frame_.has_value()) {
            return;
        }
        starts_ += 1;
        const std::uint64_t misses = machine_ == nullptr ? 0 : machine_->character_rom_misses();
        if (starts_ == 1) {
            misses_before_frame_ = misses;
            return;
        }
        misses_in_frame_ = misses - misses_before_frame_;
        missed_rom_ = machine_ == nullptr ? std::nullopt : machine_->missed_rom();
        frame_ = vic.frame();
        sprites_ = record_.sprites_shown();
        // The chip has just reached the next frame's first cycle: the CPU's
        // access of that cycle, and its writes, are still to come.
        writes_ = record_.writes();
    }

    bool has_frame() const { return frame_.has_value(); }
    // Whether the frame fetched from the character ROM that the machine does
    // not hold: then it is not the frame the user saw.
    bool misses_character_rom() const { return misses_in_frame_ != 0; }
    // The first ROM that a CPU read needed before the frame's end, which
    // the machine does not hold.
    std::optional<rom_kind> missed_rom() const { return missed_rom_; }

    void hand_over(frame_replay& replay) {
        replay.frame = std::move(frame_);
        replay.sprites_in_frame = std::move(sprites_);
        replay.writes = std::move(writes_);
    }

private:
    const c64_machine* machine_ = nullptr;
    frame_record record_;
    int starts_ = 0;
    std::uint64_t misses_before_frame_ = 0;
    std::uint64_t misses_in_frame_ = 0;
    std::optional<rom_kind> missed_rom_;
    std::optional<indexed_image> frame_;
    std::vector<sprite_in_frame> sprites_;
    std::vector<register_write> writes_;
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

// Steps the CPU until `capture` holds the frame; the reason to stop before,
// or empty.
std::string run_to_frame_end(c64_machine& machine, const frame_capture& capture) {
    while (capture.has_frame() == false) {
        if (machine.is_at_limit()) {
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

}  // namespace

frame_replay replay_frame(const replay_state& state, const replay_roms& roms) {
    frame_replay replay;
    replay.model = state.vic.model;
    replay.fallback_reason = reason_not_to_run(state);
    if (replay.fallback_reason.empty() == false) {
        return replay;
    }
    // From the snapshot's position to the next start of a frame is less than
    // a frame, and the frame itself is one more: two frames of cycles are
    // enough for every state, and nothing runs past them.
    const std::uint64_t cycle_limit = 2 * std::uint64_t{timing_of(state.vic.model).cycles_per_frame()};
    frame_capture capture;
    // The machine holds its own 64 KiB of RAM and the ROMs; on the heap, not
    // on the stack.
    const auto machine =
        std::make_unique<c64_machine>(state, roms, machine_options{.cycle_limit = cycle_limit, .watch = &capture});
    capture.watch(*machine);
    replay.fallback_reason = run_to_frame_end(*machine, capture);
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
