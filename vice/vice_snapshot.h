// Any VICE snapshot of a C64, from VICE 2.3 to today's trunk, x64 or x64sc,
// format 1.1 or 2.0: its header, its module records, and the pieces of the
// machine that a picture is made of, taken at the layout that each record's
// name and version (and the machine) say they have.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"
#include "c64/vic_model.h"
#include "common/refusal.h"
#include "vice/drawn_frame.h"

namespace memlens {

class regular_file;

// The emulator version block of the file header.
struct vice_version {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t build = 0;
    // The SVN revision; 0 for a build without one.
    std::uint32_t revision = 0;
};

// The version as the programs show it: "3.6.1 r0".
std::string vice_version_text(const vice_version& version);

struct snapshot_header {
    std::uint8_t format_major = 0;
    std::uint8_t format_minor = 0;
    // The machine name's text: "C64", "C64SC", "PLUS4", ...
    std::string machine;
    // Present when the header carries the version block.
    std::optional<vice_version> version;
    // Where the first module record begins: 37, or 58 behind a version block.
    std::uint64_t first_record = 0;
};

// A module record's header and where the record stands in the file.
struct record_header {
    std::string name;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    // Of the record's first byte, its 22-byte header included.
    std::uint64_t offset = 0;
    // The whole record, header included.
    std::uint32_t size = 0;
};

// Reads the file header of `file`. Refuses (a refusal naming the file) a
// file that is not a VICE snapshot, whose header or version block the end of
// the file cuts short, or whose format version is other than 1.1 and 2.0.
snapshot_header read_snapshot_header(const regular_file& file);

// The module records of a file one after another, each checked against the
// file's length before it is handed out. Reads only the record headers, so
// a record that claims gigabytes costs nothing.
class record_walk {
public:
    record_walk(const regular_file& file, std::uint64_t first_record) : file_(file), position_(first_record) {}

    // The next record, or none at the end of the file. A record whose size
    // is 0 ends the walk as the end of the file does: it is what the zeros
    // of a preallocated or half-written file read as. Refuses a record whose
    // header or body the end of the file cuts short, or whose size is 1 to
    // 21, below its own header.
    std::optional<record_header> next();

private:
    const regular_file& file_;
    std::uint64_t position_;
};

// The state of a C64 that pictures are made of, as the snapshot holds it.
struct c64_snapshot {
    snapshot_header header;
    // The VIC-II record that was read ("VIC-II" or "VIC-IISC") and the layout
    // its pieces were taken at: "x64" or "x64sc".
    record_header vic_record;
    std::string_view vic_layout;
    // The VIC-II model byte of the x64sc layouts (see vic_model); the x64
    // layout stores none, and its snapshots count as PAL, 0.
    std::uint8_t chip_model = 0;
    // The model that byte names; none for an x64 snapshot and for a byte no
    // VICE writes (then model_not_known says so). Either is drawn as PAL:
    // x64 stores no model because it emulates the PAL chip by default, and
    // a picture in the common frame serves a user better than a refusal.
    std::optional<vic_model> model;
    std::string model_not_known;
    // What VICE had drawn, kept at the end of the VIC-II record from VICE
    // 3.6 on; otherwise no_drawn_frame says why there is none.
    std::optional<memlens::drawn_frame> drawn_frame;
    std::string no_drawn_frame;
    // The four C64MEM bytes in front of the RAM: CPU port data, CPU port
    // direction, EXROM, GAME.
    std::array<std::uint8_t, 4> memory_setup{};
    std::array<std::uint8_t, c64_ram_size> ram{};
    // $d000-$d03f.
    std::array<std::uint8_t, vic_register_count> vic_registers{};
    // $d800-$dbff; of the x64sc layouts only the low four bits, the width of
    // the chip.
    std::array<std::uint8_t, color_ram_size> color_ram{};
    // CIA2 port A: the output latch (PRA) and the data direction (DDRA, a set
    // bit is an output).
    std::uint8_t cia2_port_a = 0;
    std::uint8_t cia2_port_a_direction = 0;
    // The character ROM, when the snapshot saved the ROMs (C64ROM record).
    std::optional<memlens::character_rom> character_rom;
    // The KERNAL and BASIC ROMs of the same record, 8192 bytes each, which
    // no picture needs; engaged with character_rom, so that the classic
    // snapshot carries the record on.
    std::optional<std::array<std::uint8_t, 16384>> kernal_and_basic_roms;
    // Why a C64ROM record that the snapshot holds was not read (its version
    // has no known layout, or it is too short for its layout), for example
    // "record \"C64ROM\" 0.1 of machine \"C64\" has no known layout"; empty
    // when the ROMs were read or not saved. Such a record never refuses the
    // snapshot: the pictures need the ROMs only where RAM does not stand in.
    std::string rom_not_read;
};

// Reads the snapshot at `path`. Refuses it (a refusal naming `path`) when
// it cannot be opened or is not a regular file, for everything
// read_snapshot_header and record_walk refuse, and for a machine that is not a C64,
// a missing C64MEM, VIC-II (VIC-IISC) or CIA2 record, a record version
// whose layout is not known, or a record too short for its layout. When a
// record name occurs more than once, the last such record is the one read,
// as memlens lets a later record overwrite an earlier one; every one of them
// must have a known layout and hold its pieces. Keeps no list of records,
// so its memory does not grow with the file. An unknown model byte and a
// VIC-II record without a frame VICE drew (read_drawn_frame) never refuse
// it: model_not_known and no_drawn_frame say why, and the pictures of the
// registers need neither.
c64_snapshot read_c64_snapshot(const std::string& path);

// The refusal of a snapshot of a machine of VICE's that is not a C64
// (machine "PLUS4" is not a C64), whatever format it is written in: a
// snapshot that a search for snapshots may well come upon, which a program
// may pass over rather than fail for.
class other_machine_refusal : public refusal {
public:
    using refusal::refusal;
};

// The same of `file`, opened by its reader (read whole, so that the replay
// and the pictures take their fields out of the same image).
c64_snapshot read_c64_snapshot(const regular_file& file);

// A VICE snapshot is read whole when it is at most this long: VICE's are
// below a megabyte with every drive and cartridge saved. A longer file, a
// sparse one of gigabytes say, is read in the parts its records name.
constexpr std::uint64_t snapshot_image_limit = std::uint64_t{16} << 20;

// The standard of the snapshot's chip: PAL when it stores no known model.
inline video_standard standard_of(const c64_snapshot& snapshot) {
    return snapshot.model.has_value() ? standard_of(*snapshot.model) : video_standard::pal;
}

// The levels of CIA2 port A's pins: a bit set as an input reads 1.
constexpr std::uint8_t port_a_pins(std::uint8_t port_a, std::uint8_t direction) {
    return static_cast<std::uint8_t>(port_a | static_cast<std::uint8_t>(~direction));
}

// The first address of the 16 KiB bank that the VIC-II reads, as the pins of
// port A bits 0-1 select it (inverted: pins 11 select $0000).
constexpr std::uint16_t vic_bank_address(std::uint8_t pins) {
    return static_cast<std::uint16_t>((3u - (pins & 3u)) * 0x4000u);
}

}  // namespace memlens
