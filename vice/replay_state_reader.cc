// One walk over the records finds the last record of each name the state
// needs (as memlens lets a later record overwrite an earlier one); then
// each is read at its layout. The CPU is read before the VIC-II because
// x64's frame timing follows from the CPU's clock.
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "common/escaped_text.h"
#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "vice/state_records.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

enum class state_part { cpu, memory, cia1, cia2, vic, roms, glue };
constexpr std::size_t part_count = 7;

struct part_names {
    state_part part;
    // x64sc of today's trunk gave the CPU and VIC-II records names of their
    // own; a part has one or two names.
    std::string_view name;
    std::string_view other_name;
};

constexpr std::array<part_names, part_count> parts = {{
    {state_part::cpu, "MAINCPU", "MAINC64CPU"},
    {state_part::memory, "C64MEM", ""},
    {state_part::cia1, "CIA1", ""},
    {state_part::cia2, "CIA2", ""},
    {state_part::vic, "VIC-II", "VIC-IISC"},
    {state_part::roms, "C64ROM", ""},
    {state_part::glue, "GLUE", "C64GLUE"},
}};

std::size_t index_of(state_part part) {
    return static_cast<std::size_t>(part);
}

std::optional<state_part> part_of(std::string_view record_name) {
    for (const part_names& names : parts) {
        if (record_name == names.name || (names.other_name.empty() == false && record_name == names.other_name)) {
            return names.part;
        }
    }
    return std::nullopt;
}

std::string missing_problem(state_part part) {
    const part_names& names = parts[index_of(part)];
    std::string problem = "the snapshot has no \"";
    problem += names.name;
    if (names.other_name.empty() == false) {
        problem += "\" or \"";
        problem += names.other_name;
    }
    problem += "\" record";
    return problem;
}

replay_state_reading refused_reading(std::string problem) {
    return replay_state_reading{.state = nullptr, .problem = std::move(problem)};
}

}  // namespace

replay_state_reading read_replay_state(const regular_file& file) {
    const snapshot_header header = read_snapshot_header(file);
    if (header.machine != "C64" && header.machine != "C64SC") {
        return refused_reading("machine \"" + printable_ascii(header.machine) +
                               "\" is not a C64 that the replay knows");
    }
    std::array<std::optional<record_header>, part_count> found;
    record_walk records(file, header.first_record);
    while (std::optional<record_header> record = records.next()) {
        if (const std::optional<state_part> part = part_of(record->name)) {
            found[index_of(*part)] = *record;
        }
    }
    for (const part_names& names : parts) {
        const bool may_be_missing = names.part == state_part::roms || names.part == state_part::glue;
        if (may_be_missing == false && found[index_of(names.part)].has_value() == false) {
            return refused_reading(missing_problem(names.part));
        }
    }

    auto state = std::make_unique<replay_state>();
    state->machine = header.machine;
    const auto payload = [&](state_part part, std::uint64_t wanted) {
        return read_state_payload(file, header.machine, *found[index_of(part)], wanted);
    };
    std::string problem = read_cpu_record(payload(state_part::cpu, replay_bytes_wanted(record_role::cpu)), state->cpu);
    if (problem.empty()) {
        problem = read_memory_record(payload(state_part::memory, replay_bytes_wanted(record_role::memory)), *state);
    }
    if (problem.empty()) {
        problem = read_cia_record(payload(state_part::cia1, replay_bytes_wanted(record_role::cia2)), state->cia1);
    }
    if (problem.empty()) {
        problem = read_cia_record(payload(state_part::cia2, replay_bytes_wanted(record_role::cia2)), state->cia2);
    }
    if (problem.empty()) {
        problem = read_vic_record(payload(state_part::vic, replay_bytes_wanted(record_role::video)), state->cpu.clock,
                                  state->vic);
    }
    if (problem.empty() && found[index_of(state_part::roms)].has_value()) {
        problem = read_rom_record(payload(state_part::roms, replay_bytes_wanted(record_role::roms)), *state);
    }
    if (problem.empty() && found[index_of(state_part::glue)].has_value()) {
        problem = read_glue_record(payload(state_part::glue, replay_bytes_wanted(record_role::glue)), *state);
    }
    if (problem.empty() == false) {
        return refused_reading(std::move(problem));
    }
    return replay_state_reading{.state = std::move(state), .problem = {}};
}

}  // namespace memlens
