// The CPU record's layouts. Every layout has the same run of fields: the
// clock (a DWORD up to VICE 3.5, a QWORD after), A, X, Y, SP, PC, P and
// last_opcode_info, then fields of one emulator or another, then the
// clocks of the interrupt lines and the counts of the asserted lines
// (nirq, nnmi) and global_pending_int. The payload's size tells the
// layouts of one emulator apart, because two of them changed without a
// version step. global_pending_int is not read: its trap bit is the trap
// that wrote the snapshot, and the chips assert their lines again from
// their own state.
#include <array>
#include <optional>

#include "vice/state_records.h"

namespace memlens {

namespace {

struct cpu_layout {
    std::string_view machine;
    std::uint64_t payload_size;
    unsigned clock_size;
    // Where A stands; X, Y, SP, PC (a WORD), P and last_opcode_info follow.
    std::size_t registers;
    std::optional<std::size_t> jammed;
    // nnmi follows nirq.
    std::size_t irq_lines;
};

constexpr std::array<cpu_layout, 7> cpu_layouts = {{
    {"C64", 47, 4, 4, std::nullopt, 35},    // x64 1.1
    {"C64", 71, 8, 8, std::nullopt, 59},    // x64 1.2
    {"C64", 79, 8, 8, std::nullopt, 67},    // x64 1.3: ane and lxa log levels
    {"C64SC", 59, 4, 4, std::nullopt, 39},  // x64sc 1.1: ba_low_flags, the delay counters
    {"C64SC", 91, 8, 8, std::nullopt, 63},  // x64sc 1.2
    {"C64SC", 99, 8, 8, std::nullopt, 71},  // x64sc 1.3: ane and lxa log levels
    {"C64SC", 103, 8, 8, 27, 75},           // x64sc 1.4 and MAINC64CPU 1.5: jammed
}};

struct cpu_version {
    std::string_view machine;
    std::string_view name;
    std::uint8_t major;
    std::uint8_t minor_first;
    std::uint8_t minor_last;
};

constexpr std::array<cpu_version, 3> cpu_versions = {{
    {"C64", "MAINCPU", 1, 1, 3},
    {"C64SC", "MAINCPU", 1, 1, 4},
    {"C64SC", "MAINC64CPU", 1, 5, 5},
}};

bool is_known_version(const record_header& record, std::string_view machine) {
    for (const cpu_version& version : cpu_versions) {
        if (version.machine == machine && version.name == record.name && version.major == record.major &&
            version.minor_first <= record.minor && record.minor <= version.minor_last) {
            return true;
        }
    }
    return false;
}

const cpu_layout* find_cpu_layout(std::string_view machine, std::uint64_t payload_size) {
    for (const cpu_layout& layout : cpu_layouts) {
        if (layout.machine == machine && layout.payload_size == payload_size) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace

std::string read_cpu_record(const state_payload& payload, std::string_view machine, cpu_record_state& into) {
    const cpu_layout* layout = find_cpu_layout(machine, payload.size);
    if (is_known_version(payload.header, machine) == false || layout == nullptr) {
        return no_layout_problem(payload);
    }
    into.clock = layout->clock_size == 4 ? payload.dword_at(0) : payload.qword_at(0);
    const std::size_t at = layout->registers;
    into.registers.a = payload.byte_at(at);
    into.registers.x = payload.byte_at(at + 1);
    into.registers.y = payload.byte_at(at + 2);
    into.registers.sp = payload.byte_at(at + 3);
    into.registers.pc = payload.word_at(at + 4);
    into.registers.p = payload.byte_at(at + 6);
    into.last_opcode_info = payload.dword_at(at + 7);
    into.is_jammed = layout->jammed.has_value() && payload.dword_at(*layout->jammed) != 0;
    into.irq_lines = payload.dword_at(layout->irq_lines);
    into.nmi_lines = payload.dword_at(layout->irq_lines + 4);
    return {};
}

}  // namespace memlens
