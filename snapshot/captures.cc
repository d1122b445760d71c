#include "snapshot/captures.h"

#include "vice/vice_format.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

using vice_format::record_header_size;

// The records whose payloads go into machine_state, read where x64 puts the
// fields whatever size or version the record declares; a record too small
// for a field has that field read from whatever follows it in the file.
// Each read takes as many bytes as its field holds:
//
//   record   offset  bytes  field
//   C64MEM       26  65536  ram, behind CPU port and cartridge lines
//   VIC-II     1141     48  vic_registers $d000-$d02f (payload offset 1119)
//   VIC-II       65   1000  color_ram (payload offset 43)
//   CIA2         22     15  cia2_registers, port A first

std::span<std::uint8_t> ram_field(machine_state& machine) {
    return machine.ram;
}
std::span<std::uint8_t> vic_registers_field(machine_state& machine) {
    return machine.vic_registers;
}
std::span<std::uint8_t> color_ram_field(machine_state& machine) {
    return machine.color_ram;
}
std::span<std::uint8_t> cia2_registers_field(machine_state& machine) {
    return machine.cia2_registers;
}

constexpr capture_read memory_reads[] = {{record_header_size + x64_layout::ram_offset, ram_field}};
// The registers first, then the colour RAM, as the line reports them.
constexpr capture_read video_reads[] = {
    {record_header_size + x64_layout::registers_offset, vic_registers_field},
    {record_header_size + x64_layout::color_ram_offset, color_ram_field},
};
constexpr capture_read cia2_reads[] = {{record_header_size + x64_layout::cia2_registers_offset, cia2_registers_field}};
static_assert(record_header_size + x64_layout::ram_offset == 26);
static_assert(record_header_size + x64_layout::registers_offset == 1141);
static_assert(record_header_size + x64_layout::color_ram_offset == 65);

constexpr capture captures[] = {
    {"C64MEM", memory_reads},
    {"VIC-II", video_reads},
    {"CIA2", cia2_reads},
};

}  // namespace

const capture* capture_of(std::string_view record_name) {
    for (const capture& each : captures) {
        if (each.record == record_name) {
            return &each;
        }
    }
    return nullptr;
}

}  // namespace memlens
