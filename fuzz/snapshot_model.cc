#include "fuzz/snapshot_model.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace memlens::fuzzing {

namespace {

using namespace std::string_view_literals;

// File header, from offset 0:
//
//   offset  bytes  field
//        0     19  magic "VICE Snapshot File" and 0x1a
//       19      1  format version, major (1)
//       20      1  format version, minor (1)
//       21     16  machine name, NUL-filled ("C64")
//       37     13  optional version block: marker "VICE Version" and 0x1a,
//       50      8  then 8 bytes passed over
//
// The marker's 13 bytes are read whether or not the block is there, so a
// file shorter than 50 bytes ends inside the header.
constexpr std::string_view snapshot_magic = "VICE Snapshot File\x1a"sv;
constexpr std::string_view version_marker = "VICE Version\x1a"sv;
constexpr std::uint64_t major_offset = snapshot_magic.size();
constexpr std::uint64_t minor_offset = major_offset + 1;
constexpr std::uint64_t machine_offset = minor_offset + 1;
constexpr std::uint64_t machine_name_size = 16;
constexpr std::uint64_t block_offset = machine_offset + machine_name_size;
constexpr std::uint64_t block_size = version_marker.size() + 8;
static_assert(block_offset == 37);
static_assert(block_offset + block_size == 58);

// Module record, from its first byte:
//
//   offset  bytes  field
//        0     16  name, NUL-filled
//       16      1  version, major
//       17      1  version, minor
//       18      4  size of the whole record, little-endian
//       22      -  payload
constexpr std::uint64_t record_name_size = 16;
constexpr std::uint64_t record_major_offset = record_name_size;
constexpr std::uint64_t record_minor_offset = record_major_offset + 1;
constexpr std::uint64_t record_size_offset = record_minor_offset + 1;
constexpr std::uint64_t record_header_size = record_size_offset + 4;
static_assert(record_header_size == 22);

enum class machine_field { ram, vic_registers, color_ram, cia2_registers };

// The pieces captured, in the order they are read, at fixed offsets from
// the record's first byte whatever size the record declares.
struct capture {
    std::string_view record;
    std::uint64_t offset;
    machine_field field;
};

constexpr std::array<capture, 4> captures = {{
    {"C64MEM", record_header_size + 4, machine_field::ram},
    {"VIC-II", record_header_size + 1119, machine_field::vic_registers},
    {"VIC-II", record_header_size + 43, machine_field::color_ram},
    {"CIA2", record_header_size, machine_field::cia2_registers},
}};
static_assert(captures[0].offset == 26 && captures[1].offset == 1141 && captures[2].offset == 65 &&
              captures[3].offset == 22);

std::span<std::uint8_t> field_of(c64_machine& machine, machine_field field) {
    switch (field) {
    case machine_field::ram:
        return machine.ram;
    case machine_field::vic_registers:
        return machine.vic_registers;
    case machine_field::color_ram:
        return machine.color_ram;
    case machine_field::cia2_registers:
        break;
    }
    return machine.cia2_registers;
}

// The bytes the file holds from `offset` on, at most `length` of them.
std::span<const std::uint8_t> held_at(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t length) {
    if (offset >= file.size()) {
        return {};
    }
    const std::uint64_t rest = file.size() - offset;
    return file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(std::min(rest, length)));
}

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// Walks the record at `position` into `reading` and moves `position` to the
// next record; false when the walk ends with this record.
bool walk_record(std::span<const std::uint8_t> file, std::uint64_t& position, snapshot_reading& reading) {
    const std::uint64_t start = position;
    // Header bytes that the file does not hold read as 0.
    std::array<std::uint8_t, record_header_size> header{};
    const auto held = held_at(file, start, record_header_size);
    std::copy(held.begin(), held.end(), header.begin());
    const std::string name = field_text(std::span(header).first(record_name_size));
    const std::uint32_t size =
        std::uint32_t{header[record_size_offset]} | (std::uint32_t{header[record_size_offset + 1]} << 8) |
        (std::uint32_t{header[record_size_offset + 2]} << 16) | (std::uint32_t{header[record_size_offset + 3]} << 24);

    std::string line = " reading module \"" + name + "\" (v" + decimal(header[record_major_offset]) + "." +
                       decimal(header[record_minor_offset]) + ") " + decimal(size) + "bytes";
    bool is_captured = false;
    for (const capture& piece : captures) {
        if (piece.record != name) {
            continue;
        }
        if (is_captured == false) {
            line += " -> reading...";
            is_captured = true;
        }
        const std::span<std::uint8_t> field = field_of(reading.machine, piece.field);
        const auto delivered = held_at(file, start + piece.offset, field.size());
        std::copy(delivered.begin(), delivered.end(), field.begin());
        line += "(" + decimal(delivered.size()) + "b)";
    }
    line += is_captured ? " done." : " -> skipping";
    reading.text += line + "\n";
    reading.records_walked += 1;

    // A header cut short by the end of the file is passed over whole, which
    // puts the position beyond the end; a size of 0 ends the walk; any
    // other size moves on by at least one byte, so the walk ends.
    if (held.size() < record_header_size) {
        position = start + record_header_size;
        return true;
    }
    if (size == 0) {
        return false;
    }
    position = start + size;
    return true;
}

}  // namespace

std::string field_text(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

snapshot_reading read_snapshot(std::span<const std::uint8_t> file) {
    snapshot_reading reading;
    std::string& text = reading.text;
    const auto reject = [&](std::string_view reason) {
        text += "\a";
        text += reason;
        text += "\n";
        reading.end = reading_end::rejected;
        return reading;
    };
    const auto cut_short = [&]() {
        reading.end = reading_end::cut_short;
        return reading;
    };

    text = "snapshot header check: ";
    if (file.size() < snapshot_magic.size()) {
        return cut_short();
    }
    if (field_text(file.first(snapshot_magic.size())) != snapshot_magic) {
        return reject("wrong header");
    }
    text += "VICE snapshot file (ok)";
    // Both version bytes are read before either is shown.
    if (file.size() < minor_offset + 1) {
        return cut_short();
    }
    const std::uint8_t major = file[major_offset];
    const std::uint8_t minor = file[minor_offset];
    text += ", version " + decimal(major) + "." + decimal(minor) + " ";
    if (major != 1 || minor != 1) {
        return reject("(unsupported: only 1.1).");
    }
    text += "(ok)";
    if (file.size() < block_offset) {
        return cut_short();
    }
    const std::string machine = field_text(file.subspan(machine_offset, machine_name_size));
    text += ", machine: \"" + machine + "\" ";
    if (machine != "C64") {
        return reject("(unsuported: only \"C64\").");
    }
    text += "(ok)";
    if (file.size() < block_offset + version_marker.size()) {
        return cut_short();
    }
    text += ", vice version ";
    std::uint64_t position = block_offset;
    if (field_text(file.subspan(block_offset, version_marker.size())) == version_marker) {
        text += "given, ";
        position = block_offset + block_size;
    } else {
        text += "not given, ";
    }
    text += "done.\n";

    while (position < file.size()) {
        if (walk_record(file, position, reading) == false) {
            break;
        }
    }
    return reading;
}

}  // namespace memlens::fuzzing
