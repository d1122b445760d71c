#include "machine/frame_replay.h"

#include <memory>

#include "common/hex_text.h"
#include "machine/c64_machine.h"
#include "machine/frame_record.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

// Reads of CIA2's serial lines in one frame that make a wait: a loop that
// polls them does so thousands of times a frame, a program that only sets
// the VIC-II's bank a few times.
constexpr std::uint64_t serial_wait_reads = 1000;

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

constexpr std::string_view character_rom_shown_reason =
    "the frame shows the character ROM, which the snapshot does not hold; give it with --chargen FILE";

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

// Watches for the starts of frames: the first ends the partial frame the
// snapshot stood in, each later one a whole frame, which is handed to the
// sink at that cycle, before the rest of the instruction draws more of the
// next one, with what the frame record collected of it. Stops at the frame
// after the last one wanted, or at one that is not the frame the user saw.
class frames_capture final : public cycle_watch {
public:
    frames_capture(unsigned count, const vic_record_state& start, frame_sink& sink)
        : count_(count),
          model_(start.model),
          timing_(timing_of(start.model)),
          sink_(sink),
          registers_(start.registers) {}

    // `machine` must outlive the capture.
    void watch(const c64_machine& machine) { machine_ = &machine; }

    void vic_written(const vic_ii& vic, std::uint8_t reg, std::uint8_t value) override {
        record_.vic_written(vic, reg, value);
    }

    void cycle_ended(const vic_ii& vic, const vic_bus& memory) override {
        record_.cycle_ended(vic, memory);
        if (is_done()) {
            return;
        }
        if (vic.has_begun_frame() == false) {
            if (starts_ >= 1) {
                watch_bank(vic);
            }
            return;
        }
        starts_ += 1;
        const std::uint64_t misses = machine_->character_rom_misses();
        const std::uint64_t misses_in_frame = misses - misses_before_frame_;
        misses_before_frame_ = misses;
        if (starts_ == 1) {
            serial_reads_before_frame_ = machine_->cia2().serial_line_reads();
            // The writes between the snapshot's instant and the frame's first
            // cycle, on the snapshot's registers; those of that cycle, whose
            // access is still to come, are the frame's own.
            for (const register_write& write : record_.writes()) {
                registers_[write.reg & (vic_register_count - 1)] = write.value;
            }
            begin_frame();
            return;
        }
        // A CPU read before the frame's end that needed a ROM the machine
        // does not hold: the frame is not what the user saw.
        if (const std::optional<rom_kind> missed = machine_->missed_rom(); missed.has_value()) {
            stop_reason_ = missed_rom_reason(*missed);
            lacks_rom_ = true;
            return;
        }
        // Drawing the cells as blocks, as the one-instant picture does, would
        // need the chip to know which fetches missed.
        if (misses_in_frame != 0) {
            stop_reason_ = character_rom_shown_reason;
            lacks_rom_ = true;
            return;
        }
        // The chip has just reached the next frame's first cycle: the CPU's
        // access of that cycle, and its writes, are still to come.
        writes_ = record_.writes();
        if (machine_->cia2().serial_line_reads() - serial_reads_before_frame_ >= serial_wait_reads) {
            waited_for_drive_ = true;
        }
        serial_reads_before_frame_ = machine_->cia2().serial_line_reads();
        for (const register_write& write : writes_) {
            registers_[write.reg & (vic_register_count - 1)] = write.value;
        }
        given_ += 1;
        sink_.take({.number = given_,
                    .model = model_,
                    .image = vic.frame(),
                    .sprites = record_.sprites_shown(),
                    .writes = writes_,
                    .ram = machine_->ram(),
                    .registers = registers_,
                    .bank_address = vic_bank_address(machine_->cia2().port_a_pins()),
                    .start_registers = start_registers_,
                    .start_bank = start_bank_,
                    .bank_switches = bank_switches_});
        begin_frame();
    }

    // Whether the program spent a frame polling the serial bus.
    bool waited_for_drive() const { return waited_for_drive_; }
    bool is_done() const { return given_ == count_ || stop_reason_.empty() == false; }
    unsigned given() const { return given_; }
    const std::string& stop_reason() const { return stop_reason_; }
    // The capture stopped for a ROM that is not known.
    bool lacks_rom() const { return lacks_rom_; }

private:
    std::uint16_t bank_now() const { return vic_bank_address(machine_->cia2().port_a_pins()); }

    // The next frame begins with the registers and the bank standing now.
    void begin_frame() {
        start_registers_ = registers_;
        bank_ = bank_now();
        start_bank_ = bank_;
        bank_switches_.clear();
    }

    // The pins changed in the CPU's access of the cycle that just ended,
    // which the chip then ran with the new bank: the change is kept with
    // that cycle's position, one before the chip's.
    void watch_bank(const vic_ii& vic) {
        const std::uint16_t bank = bank_now();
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
        bank_switches_.push_back({.line = line, .cycle = cycle - 1, .bank = bank});
    }

    unsigned count_;
    vic_model model_;
    frame_timing timing_;
    frame_sink& sink_;
    const c64_machine* machine_ = nullptr;
    frame_record record_;
    unsigned starts_ = 0;
    unsigned given_ = 0;
    std::uint64_t misses_before_frame_ = 0;
    std::uint64_t serial_reads_before_frame_ = 0;
    bool waited_for_drive_ = false;
    std::string stop_reason_;
    bool lacks_rom_ = false;
    std::vector<register_write> writes_;
    std::array<std::uint8_t, vic_register_count> registers_;
    std::array<std::uint8_t, vic_register_count> start_registers_{};
    std::uint16_t bank_ = 0;
    std::uint16_t start_bank_ = 0;
    std::vector<bank_switch> bank_switches_;
};

// What the frames cannot show of the run, each said once.
std::vector<std::string> run_notes(const c64_machine& machine, const frames_capture& capture) {
    std::vector<std::string> notes;
    for (const std::string_view note : machine.sid().notes()) {
        notes.emplace_back(note);
    }
    if (capture.waited_for_drive()) {
        notes.emplace_back(
            "the program waits on the serial bus (CIA2's CLK and DATA lines at $dd00) for a drive, which the "
            "replay does not have: it keeps waiting");
    }
    return notes;
}

std::string limit_reason(unsigned count) {
    if (count == 1) {
        return "the VIC-II did not draw a whole frame within two frames' cycles";
    }
    return "the VIC-II did not draw " + std::to_string(count) + " whole frames within " + std::to_string(count + 1) +
           " frames' cycles";
}

// Steps the CPU until `capture` is done; the reason to stop before, or
// empty.
std::string run_frames(c64_machine& machine, const frames_capture& capture, unsigned count) {
    while (capture.is_done() == false) {
        if (machine.is_at_limit()) {
            return limit_reason(count);
        }
        const std::uint16_t address = machine.cpu().registers().pc;
        const step_outcome outcome = machine.step();
        if (capture.is_done()) {
            break;
        }
        if (outcome.kind == step_kind::jammed || machine.cpu().is_jammed()) {
            return jam_reason(outcome.opcode, address);
        }
        if (const std::optional<rom_kind> missed = machine.missed_rom(); missed.has_value()) {
            return missed_rom_reason(*missed);
        }
    }
    return capture.stop_reason();
}

// Keeps the first frame of a run, and the second as its next.
class first_frames final : public frame_sink {
public:
    explicit first_frames(frame_replay& replay) : replay_(replay) {}
    void take(const replayed_frame& frame) override {
        if (frame.number == 1) {
            keep(frame, replay_);
            return;
        }
        auto next = std::make_shared<frame_replay>();
        next->model = frame.model;
        keep(frame, *next);
        replay_.next = std::move(next);
    }

private:
    static void keep(const replayed_frame& frame, frame_replay& replay) {
        replay.frame = frame.image;
        replay.sprites_in_frame = frame.sprites;
        replay.writes = frame.writes;
        replay.start_registers = frame.start_registers;
        replay.start_bank = frame.start_bank;
        replay.bank_switches = frame.bank_switches;
    }

    frame_replay& replay_;
};

}  // namespace

frames_replay replay_frames(const replay_state& state, const replay_roms& roms, unsigned count, frame_sink& sink) {
    frames_replay run;
    run.model = state.vic.model;
    run.end_reason = reason_not_to_run(state);
    if (run.end_reason.empty() == false || count == 0) {
        return run;
    }
    // From the snapshot's position to the next start of a frame is less than
    // a frame, and each frame itself is one more: count + 1 frames of cycles
    // are enough for every state, and nothing runs past them.
    const std::uint64_t cycle_limit =
        (std::uint64_t{count} + 1) * std::uint64_t{timing_of(state.vic.model).cycles_per_frame()};
    frames_capture capture(count, state.vic, sink);
    // The machine holds its own 64 KiB of RAM and the ROMs; on the heap, not
    // on the stack.
    const auto machine =
        std::make_unique<c64_machine>(state, roms, machine_options{.cycle_limit = cycle_limit, .watch = &capture});
    capture.watch(*machine);
    run.end_reason = run_frames(*machine, capture, count);
    run.lacks_rom = run.end_reason.empty() == false && (machine->missed_rom().has_value() || capture.lacks_rom());
    run.frames = capture.given();
    run.cycles = machine->cycles();
    run.notes = run_notes(*machine, capture);
    return run;
}

std::string early_end_text(const frames_replay& run, unsigned count) {
    return "the animation ends after " + std::to_string(run.frames) + " of " + std::to_string(count) +
           " frames: " + run.end_reason;
}

frame_replay replay_frame(const replay_state& state, const replay_roms& roms, bool runs_next_frame) {
    frame_replay replay;
    first_frames keep(replay);
    const frames_replay run = replay_frames(state, roms, runs_next_frame ? 2 : 1, keep);
    // Without the first frame the one-frame run tells why, in its own words
    // (a limit of two frames, not three).
    if (runs_next_frame && run.frames == 0) {
        return replay_frame(state, roms);
    }
    replay.model = run.model;
    replay.cycles = run.cycles;
    // Where the frame after was not drawn, the frame itself stands.
    replay.fallback_reason = run.frames == 0 ? run.end_reason : std::string();
    replay.lacks_rom = run.frames == 0 && run.lacks_rom;
    if (run.frames == 0) {
        replay.frame.reset();
        replay.sprites_in_frame.clear();
        replay.writes.clear();
    }
    return replay;
}

}  // namespace memlens
