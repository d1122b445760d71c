// MAINCPU and MAINC64CPU at their rows of the layout table, which the
// payload's size tells apart within a version.
#include "common/byte_fields.h"
#include "vice/state_records.h"

namespace memlens {

std::string read_cpu_record(const state_payload& payload, cpu_record_state& into) {
    const record_layout* row = layout_row(payload, payload.header.name);
    if (row == nullptr || row->role != record_role::cpu) {
        return no_layout_problem(payload);
    }
    into.clock = payload.value_of(*row, payload_field::cpu_clock);
    // A, X, Y, SP, PC (a WORD), P and last_opcode_info (a DWORD) in a run.
    const std::span<const std::uint8_t> run = payload.field_bytes_of(*row, payload_field::cpu_registers);
    into.registers.a = run[0];
    into.registers.x = run[1];
    into.registers.y = run[2];
    into.registers.sp = run[3];
    into.registers.pc = le16(run.subspan<4, 2>());
    into.registers.p = run[6];
    into.last_opcode_info = le32(run.subspan<7, 4>());
    into.is_jammed =
        field_of(*row, payload_field::cpu_jammed) != nullptr && payload.value_of(*row, payload_field::cpu_jammed) != 0;
    into.irq_lines = static_cast<std::uint32_t>(payload.value_of(*row, payload_field::cpu_interrupt_lines, 0));
    into.nmi_lines = static_cast<std::uint32_t>(payload.value_of(*row, payload_field::cpu_interrupt_lines, 1));
    return {};
}

}  // namespace memlens
