#include "snapshot/header_check.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "common/byte_fields.h"
#include "driver/console.h"
#include "driver/input_file.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

using vice_format::machine_name_size;
using vice_format::magic_size;
using vice_format::snapshot_magic;
using vice_format::version_block_size;
using vice_format::version_marker;
using vice_format::version_marker_size;

constexpr std::string_view accepted_machine = "C64";
constexpr std::uint8_t accepted_major = 1;
constexpr std::uint8_t accepted_minor = 1;
constexpr char bell = '\a';

header_verdict reject(input_file& snapshot, std::string_view reason) {
    console& out = the_console();
    out.print_char(bell);
    out.print_text(reason);
    out.end_line();
    snapshot.close();
    return header_verdict::rejected;
}

}  // namespace

header_verdict check_snapshot_header(input_file& snapshot) {
    console& out = the_console();
    out.print_text("snapshot header check: ");

    std::array<std::uint8_t, magic_size> magic{};
    snapshot.exact_read(magic);
    if (field_text(magic) != snapshot_magic) {
        return reject(snapshot, "wrong header");
    }
    out.print_text("VICE snapshot file (ok)");

    std::array<std::uint8_t, 1> major{};
    std::array<std::uint8_t, 1> minor{};
    snapshot.exact_read(major);
    snapshot.exact_read(minor);
    out.print_text(", version ");
    out.print_number(major[0]);
    out.print_text(".");
    out.print_number(minor[0]);
    out.print_text(" ");
    if (major[0] != accepted_major || minor[0] != accepted_minor) {
        return reject(snapshot, "(unsupported: only 1.1).");
    }
    out.print_text("(ok)");

    std::array<std::uint8_t, machine_name_size> machine_name{};
    snapshot.exact_read(machine_name);
    out.print_text(", machine: \"");
    out.print_snapshot_name(field_text(machine_name));
    out.print_text("\" ");
    if (field_text(machine_name) != accepted_machine) {
        // "unsuported" is the program's own text, kept letter for letter for
        // the scripts that match it.
        return reject(snapshot, "(unsuported: only \"C64\").");
    }
    out.print_text("(ok)");

    const std::uint64_t block_start = snapshot.current_position();
    // Read whether or not a block follows: a file needs these 13 bytes to
    // pass even without the block, whose other 8 bytes are passed over.
    std::array<std::uint8_t, version_marker_size> marker{};
    snapshot.exact_read(marker);
    out.print_text(", vice version ");
    if (field_text(marker) == version_marker) {
        out.print_text("given, ");
        snapshot.move_position(block_start + version_block_size);
    } else {
        out.print_text("not given, ");
        snapshot.move_position(block_start);
    }
    out.print_text("done.");
    out.end_line();
    return header_verdict::accepted;
}

}  // namespace memlens
