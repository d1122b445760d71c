#include "snapshot/module_scan.h"

#include <array>
#include <span>
#include <string_view>

#include "common/byte_fields.h"
#include "driver/console.h"
#include "driver/input_file.h"
#include "snapshot/machine_state.h"

namespace memlens {

namespace {

// Where the captured pieces lie, counted from the record's first byte. They
// are read at these offsets whatever size the record declares, as the
// emulator's x64 layout puts them; a record too small for a piece has that
// piece read from whatever follows it in the file.
//
//   record   offset  bytes  piece
//   C64MEM       26  65536  RAM, behind 4 bytes of CPU port and cartridge lines
//   VIC-II     1141     48  registers $d000-$d02f (payload offset 1119)
//   VIC-II       65   1000  colour RAM (payload offset 43)
//   CIA2         22     15  registers, port A first
//
// The C64MEM payload begins with the CPU port's data and direction bytes and
// the EXROM and GAME lines, one byte each.
constexpr std::uint64_t ram_offset = module_header_size + 1 + 1 + 1 + 1;
// The x64 VIC-II payload begins with AllowBadLines 1, BadLine 1, Blank 1 and
// ColorBuf 40; then come ColorRam 1024, IdleState 1, LPTrigger 1, LPX 1,
// LPY 1, MatrixBuf 40, NewSpriteDmaMask 1, RamBase 4, RasterCycle 1,
// RasterLine 2 and the 64 registers.
constexpr std::uint64_t color_ram_payload_offset = 1 + 1 + 1 + 40;
constexpr std::uint64_t vic_registers_payload_offset =
    color_ram_payload_offset + 1024 + 1 + 1 + 1 + 1 + 40 + 1 + 4 + 1 + 2;
static_assert(color_ram_payload_offset == 43);
static_assert(vic_registers_payload_offset == 1119);
constexpr std::uint64_t vic_registers_offset = module_header_size + vic_registers_payload_offset;
constexpr std::uint64_t color_ram_offset = module_header_size + color_ram_payload_offset;
// The CIA2 payload begins with the registers, port A first.
constexpr std::uint64_t cia2_registers_offset = module_header_size;

void print_count(std::size_t delivered) {
    console& out = the_console();
    out.print_text("(");
    out.print_number(delivered);
    out.print_text("b)");
}

// Moves to `offset` and reads as much of `field` as the file holds there;
// elements not delivered keep their content.
void capture(input_file& snapshot, std::uint64_t offset, std::span<std::uint8_t> field) {
    snapshot.move_position(offset);
    print_count(snapshot.counted_read(field));
}

}  // namespace

scan_step read_module(input_file& snapshot, machine_state& machine) {
    console& out = the_console();
    const std::uint64_t start = snapshot.current_position();

    // Bytes that a header cut short by the end of the file lacks stay 0.
    std::array<std::uint8_t, 16> name_field{};
    std::array<std::uint8_t, 1> major{};
    std::array<std::uint8_t, 1> minor{};
    std::array<std::uint8_t, 4> size_field{};
    std::size_t header_delivered = snapshot.counted_read(name_field);
    out.print_text(" reading module \"");
    out.print_snapshot_name(field_text(name_field));
    out.print_text("\"");
    header_delivered += snapshot.counted_read(major);
    header_delivered += snapshot.counted_read(minor);
    out.print_text(" (v");
    out.print_number(major[0]);
    out.print_text(".");
    out.print_number(minor[0]);
    out.print_text(")");
    header_delivered += snapshot.counted_read(size_field);
    const std::uint32_t size = le32(size_field);
    out.print_text(" ");
    out.print_number(size);
    out.print_text("bytes");

    const std::string_view name = field_text(name_field);
    bool is_captured = false;
    if (name == "C64MEM") {
        is_captured = true;
        out.print_text(" -> reading...");
        capture(snapshot, start + ram_offset, machine.ram);
        out.print_text(" done.");
    }
    if (name == "VIC-II") {
        is_captured = true;
        out.print_text(" -> reading...");
        capture(snapshot, start + vic_registers_offset, machine.vic_registers);
        capture(snapshot, start + color_ram_offset, machine.color_ram);
        out.print_text(" done.");
    }
    if (name == "CIA2") {
        is_captured = true;
        out.print_text(" -> reading...");
        capture(snapshot, start + cia2_registers_offset, machine.cia2_registers);
        out.print_text(" done.");
    }
    if (is_captured == false) {
        out.print_text(" -> skipping");
    }

    // Summed in 64 bits: a size near 4 GiB puts the next record beyond the
    // end of the file instead of wrapping back into it. A header cut short
    // has no size worth following; the scan passes over the header alone,
    // which lies beyond the end of the file, so the scan ends.
    const bool is_header_cut = header_delivered < module_header_size;
    if (is_header_cut) {
        snapshot.move_position(start + module_header_size);
        out.end_line();
        return scan_step::next_record;
    }
    // A size of 0 would name this same record again. It is taken for the end
    // of what was written: the zeros of a preallocated or half-written file
    // would otherwise read as one empty record every 22 bytes.
    if (size == 0) {
        out.end_line();
        return scan_step::last_record;
    }
    snapshot.move_position(start + size);
    out.end_line();
    return scan_step::next_record;
}

}  // namespace memlens
