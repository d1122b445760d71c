#include "snapshot/module_scan.h"

#include <array>
#include <span>
#include <string_view>

#include "common/byte_fields.h"
#include "driver/console.h"
#include "driver/input_file.h"
#include "snapshot/captures.h"
#include "snapshot/machine_state.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

using vice_format::record_header_size;
using vice_format::record_name_size;

void print_count(std::size_t delivered) {
    console& out = the_console();
    out.print_text("(");
    out.print_number(delivered);
    out.print_text("b)");
}

// Moves to each read's offset and reads as much of its field as the file
// holds there; elements not delivered keep their content.
void read_capture(input_file& snapshot, std::uint64_t start, const capture& captured, machine_state& machine) {
    console& out = the_console();
    out.print_text(" -> reading...");
    for (const capture_read& read : captured.reads) {
        snapshot.move_position(start + read.record_offset);
        print_count(snapshot.counted_read(read.field(machine)));
    }
    out.print_text(" done.");
}

}  // namespace

scan_step read_module(input_file& snapshot, machine_state& machine) {
    console& out = the_console();
    const std::uint64_t start = snapshot.current_position();

    // Bytes that a header cut short by the end of the file lacks stay 0.
    std::array<std::uint8_t, record_name_size> name_field{};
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

    const capture* captured = capture_of(field_text(name_field));
    if (captured != nullptr) {
        read_capture(snapshot, start, *captured, machine);
    } else {
        out.print_text(" -> skipping");
    }

    // Summed in 64 bits: a size near 4 GiB puts the next record beyond the
    // end of the file instead of wrapping back into it. A header cut short
    // has no size worth following; the scan passes over the header alone,
    // which lies beyond the end of the file, so the scan ends.
    const bool is_header_cut = header_delivered < record_header_size;
    if (is_header_cut) {
        snapshot.move_position(start + record_header_size);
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
