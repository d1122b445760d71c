/*
 * Builds a table of module record sequences together with what a scan of them has to produce: the
 * captured bytes, the position after each record and the printed lines. A group of functions
 * appends rows to one shared vector, each for one kind of input, from complete records to headers
 * cut off by the end of the file. The expected values are stated apart from any scanning code, as
 * sums of record sizes, slices of the input and literal lines. A capture that a row does not name
 * is empty, and laying the row over a machine then leaves that field alone.
 */
#include "tests/support/module_scan_cases.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>

namespace memlens::testing {

namespace {

using namespace std::string_literals;

// The range is not checked: offset + length must lie within `from`.
bytes slice(std::span<const std::uint8_t> from, std::size_t offset, std::size_t length) {
    const auto begin = from.begin() + static_cast<std::ptrdiff_t>(offset);
    return bytes(begin, begin + static_cast<std::ptrdiff_t>(length));
}

// Turns a pattern into a std::array, which converts to the fixed-size spans that the VIC-II
// payload asks for; a vector would not convert implicitly.
template <std::size_t length>
std::array<std::uint8_t, length> pattern_array(unsigned seed) {
    std::array<std::uint8_t, length> result{};
    const bytes filler = pattern(length, seed);
    std::copy(filler.begin(), filler.end(), result.begin());
    return result;
}

bytes as_bytes(std::span<const std::uint8_t> field) {
    return bytes(field.begin(), field.end());
}

// The bytes of a name field as a capture sees them.
bytes name_bytes(std::string_view text, std::size_t length) {
    return slice(name_field(text), 0, length);
}

// A CIA2 payload of 45 bytes whose port A byte is `port_a`.
bytes cia2_payload(std::uint8_t port_a) {
    bytes payload = pattern(45, 17);
    payload[0] = port_a;
    return payload;
}

// Name, major version, minor version and size make 22 bytes. A declared size counts them too, so a
// payload of n bytes makes a record of n + 22.
constexpr std::size_t record_header_size = 16 + 1 + 1 + 4;

// A VIC-II payload of `size` bytes with the colour RAM and the registers
// where the captures take them.
bytes vicii_payload(std::span<const std::uint8_t, 48> registers, std::span<const std::uint8_t, 1000> colors,
                    std::size_t size) {
    // `size` must be at least 1167, because the registers end at byte 1189 of the record and 22 of
    // those are header. The pattern fills what the two copies below do not overwrite.
    bytes payload = pattern(size, 23);
    const auto at = [&payload](std::size_t record_offset) {
        // The offsets count from the start of the record but the payload begins behind the header.
        // The colour RAM at record offset 65 therefore lands at payload index 43, the registers at
        // 1141 land at 1119.
        return payload.begin() + static_cast<std::ptrdiff_t>(record_offset - record_header_size);
    };
    std::copy(colors.begin(), colors.end(), at(color_ram_record_offset));
    std::copy(registers.begin(), registers.end(), at(vic_registers_record_offset));
    return payload;
}

// These lines repeat the sizes that the constants below state as numbers, such as 118 for
// KEYBOARD. Changing a payload length means changing the line, the constant and the calls that
// build the record.
const std::string keyboard_line = " reading module \"KEYBOARD\" (v1.1) 118bytes -> skipping\n";
const std::string maincpu_line = " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n";
const std::string c64mem_line = " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n";
const std::string cia2_line = " reading module \"CIA2\" (v2.2) 67bytes -> reading...(15b) done.\n";
const std::string vicii_line = " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(48b)(1000b) done.\n";

// Records of the sizes the emulator writes, one after another.
constexpr std::uint64_t c64mem_size = 65565;
constexpr std::uint64_t cia2_size = 67;
constexpr std::uint64_t vicii_size = 1251;
// These two are given by payload length, as other_module takes it, so the header is added: 22 + 47
// = 69 here and 22 + 96 = 118 for KEYBOARD.
constexpr std::uint64_t maincpu_size = record_header_size + 47;
constexpr std::uint64_t keyboard_size = record_header_size + 96;

void add_complete_records(std::vector<module_scan_case>& cases) {
    const bytes ram = pattern(65536, 11);
    const auto vic = pattern_array<48>(21);
    const auto cia2 = pattern_array<15>(31);
    const auto colors = pattern_array<1000>(41);
    {
        snapshot_bytes records;
        records.c64mem(ram).cia2(cia2).vicii(vic, colors).other_module("KEYBOARD", 96);
        // A position is the sum of the sizes up to and including that record: 65565, 65632, 66883
        // and 67001. KEYBOARD closes the sequence to show that the scan finds the next header
        // after the last capture.
        cases.push_back({.name = "the three records as the emulator writes them",
                         .records = records.data(),
                         .ram = ram,
                         .vic_registers = as_bytes(vic),
                         .cia2_registers = as_bytes(cia2),
                         .color_ram = as_bytes(colors),
                         .positions = {c64mem_size, c64mem_size + cia2_size, c64mem_size + cia2_size + vicii_size,
                                       c64mem_size + cia2_size + vicii_size + keyboard_size},
                         .module_lines = c64mem_line + cia2_line + vicii_line + keyboard_line});
    }
    {
        // C64MEM without the three bytes behind its RAM and VIC-II without
        // anything behind its registers: the smallest records that hold
        // their pieces whole. CIA2 of 100 bytes, bits 2-7 of its port A set.
        constexpr std::uint64_t smallest_c64mem = ram_record_offset + 65536;
        // The registers are the last piece in the record, behind the colour RAM, so their end sets
        // the smallest size: 1141 + 48 = 1189.
        constexpr std::uint64_t smallest_vicii = vic_registers_record_offset + 48;
        constexpr std::uint64_t cia2_of_100 = 100;
        auto vic_of_a_text_screen = pattern_array<48>(9);
        vic_of_a_text_screen[0x11] = 0x1b;
        vic_of_a_text_screen[0x18] = 0x12;
        bytes cia2_bytes = pattern(cia2_of_100 - record_header_size, 19);
        // This has to happen before the record is built, because the row's expected registers are
        // sliced from the same changed payload.
        cia2_bytes[0] = 0xfc;
        // The RAM starts at record offset 26, four bytes into the payload. Keeping 65562 - 22 =
        // 65540 payload bytes leaves those four and the full RAM.
        const bytes c64mem_bytes = slice(c64mem_payload(ram), 0, smallest_c64mem - record_header_size);
        snapshot_bytes records;
        // The general module call gives version 1.1 unless told otherwise, while the CIA2 helper
        // writes 2.2. That and the changed sizes are why the row spells out its own lines instead
        // of using the shared ones.
        records.module("C64MEM", c64mem_bytes, 0, 0)
            .module("CIA2", cia2_bytes)
            .module("VIC-II", vicii_payload(vic_of_a_text_screen, colors, smallest_vicii - record_header_size))
            .other_module("KEYBOARD", 96);
        // The positions are 65562, 65662, 66851 and 66969, so a scan that assumed the usual sizes
        // instead of the declared ones would miss the next header.
        cases.push_back(
            {.name = "C64MEM and VIC-II of the smallest sizes that hold their pieces, CIA2 of 100 bytes",
             .records = records.data(),
             .ram = ram,
             .vic_registers = as_bytes(vic_of_a_text_screen),
             .cia2_registers = slice(cia2_bytes, 0, 15),
             .color_ram = as_bytes(colors),
             .positions = {smallest_c64mem, smallest_c64mem + cia2_of_100,
                           smallest_c64mem + cia2_of_100 + smallest_vicii,
                           smallest_c64mem + cia2_of_100 + smallest_vicii + keyboard_size},
             .module_lines = " reading module \"C64MEM\" (v0.0) 65562bytes -> reading...(65536b) done.\n"
                             " reading module \"CIA2\" (v1.1) 100bytes -> reading...(15b) done.\n"
                             " reading module \"VIC-II\" (v1.1) 1189bytes -> reading...(48b)(1000b) done.\n" +
                             keyboard_line});
    }
    // 255 is the highest value a version byte can hold; it has to be printed as an unsigned
    // number, not as a character or a negative value.
    for (const auto& [major, minor, version] :
         {std::tuple<std::uint8_t, std::uint8_t, const char*>{0, 0, "0.0"}, {9, 9, "9.9"}, {255, 255, "255.255"}}) {
        // The module version only shows in the line.
        snapshot_bytes records;
        records.module("C64MEM", c64mem_payload(ram), major, minor).other_module("KEYBOARD", 96);
        cases.push_back({.name = "C64MEM of module version "s + version,
                         .records = records.data(),
                         .ram = ram,
                         .positions = {c64mem_size, c64mem_size + keyboard_size},
                         .module_lines = " reading module \"C64MEM\" (v"s + version +
                                         ") 65565bytes -> reading...(65536b) done.\n" + keyboard_line});
    }
    {
        snapshot_bytes records;
        // The explicit length of 9 keeps the NUL and the four bytes behind it; a string_view made
        // from the bare literal would stop after CIA2. The name ends at its first NUL, so what
        // follows must influence neither the match nor the printed line.
        records.module_named_by_field(name_field(std::string_view("CIA2\0junk", 9)), 67, cia2_payload(0x02))
            .other_module("KEYBOARD", 96);
        cases.push_back(
            {.name = "CIA2, a NUL and other bytes is CIA2",
             .records = records.data(),
             .cia2_registers = slice(cia2_payload(0x02), 0, 15),
             .positions = {cia2_size, cia2_size + keyboard_size},
             .module_lines = " reading module \"CIA2\" (v1.1) 67bytes -> reading...(15b) done.\n" + keyboard_line});
    }
    {
        snapshot_bytes records;
        records.other_module("MAINCPU", 47).other_module("KEYBOARD", 96).other_module("SID", 200);
        // With nothing to capture, the scan moves by the declared sizes alone: 69, 187 and 409.
        cases.push_back(
            {.name = "no captured record",
             .records = records.data(),
             .positions = {maincpu_size, maincpu_size + keyboard_size,
                           maincpu_size + keyboard_size + record_header_size + 200},
             .module_lines = maincpu_line + keyboard_line + " reading module \"SID\" (v1.1) 222bytes -> skipping\n"});
    }
}

// Adds records whose size field is intact but whose bytes stop early. The position still becomes
// the start plus the declared size, even though that lies beyond the end of the file, and the line
// reports how many bytes each capture got.
void add_records_cut_off(std::vector<module_scan_case>& cases) {
    const bytes ram = pattern(65536, 11);
    const auto vic = pattern_array<48>(21);
    const auto cia2 = pattern_array<15>(31);
    const auto colors = pattern_array<1000>(41);
    snapshot_bytes c64mem;
    c64mem.c64mem(ram);
    snapshot_bytes vicii;
    vicii.vicii(vic, colors);
    snapshot_bytes cia2_record;
    cia2_record.cia2(cia2);
    // The RAM begins at record offset 26, which leaves 1026 - 26 = 1000 bytes of it.
    cases.push_back({.name = "C64MEM cut off 1026 bytes after its start",
                     .records = first_bytes(c64mem.data(), 1026),
                     .ram = slice(ram, 0, 1000),
                     .positions = {c64mem_size},
                     .module_lines = " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(1000b) done.\n"});
    // The header and the four bytes behind it are there, so the record is recognised, but its
    // capture gets 0 bytes.
    cases.push_back({.name = "C64MEM cut off right before its RAM",
                     .records = first_bytes(c64mem.data(), 26),
                     .positions = {c64mem_size},
                     .module_lines = " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(0b) done.\n"});
    // The colours start at record offset 65, so 500 - 65 = 435 of them are left, while the
    // registers at 1141 lie wholly beyond the end. The line names the registers first although
    // they stand behind the colours in the record.
    cases.push_back({.name = "VIC-II cut off 500 bytes after its start: no registers, 435 colours",
                     .records = first_bytes(vicii.data(), 500),
                     .color_ram = slice(colors, 0, 435),
                     .positions = {vicii_size},
                     .module_lines = " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(0b)(435b) done.\n"});
    // 1150 - 1141 leaves 9 registers. The colour RAM ends at byte 1065 and is therefore complete.
    cases.push_back({.name = "VIC-II cut off inside its registers",
                     .records = first_bytes(vicii.data(), 1150),
                     .vic_registers = slice(vic, 0, 9),
                     .color_ram = as_bytes(colors),
                     .positions = {vicii_size},
                     .module_lines = " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(9b)(1000b) done.\n"});
    // The registers follow the header directly, so 30 - 22 = 8 of the 15 are left.
    cases.push_back({.name = "CIA2 cut off inside its registers",
                     .records = first_bytes(cia2_record.data(), 30),
                     .cia2_registers = slice(cia2, 0, 8),
                     .positions = {cia2_size},
                     .module_lines = " reading module \"CIA2\" (v2.2) 67bytes -> reading...(8b) done.\n"});
}

// Sizes that do not fit what the record holds: the pieces are read at their
// offsets all the same, and the scan goes on at the start plus the size.
void add_sizes_that_do_not_fit(std::vector<module_scan_case>& cases) {
    const bytes ram = pattern(65536, 11);
    const auto cia2 = pattern_array<15>(31);
    {
        // The registers come from the record behind; the colours run on
        // into it.
        snapshot_bytes records;
        // The colours cover bytes 65 to 1064: 135 of them belong to this record and 865 to BEHIND,
        // which starts at byte 200. The registers at 1141 to 1188 lie inside BEHIND, whose 2000
        // payload bytes are long enough to supply them. The row slices its expectation from the
        // joined records for that reason.
        records.module_declaring("VIC-II", 200, pattern(178, 61)).other_module("BEHIND", 2000);
        cases.push_back({.name = "VIC-II declaring 200 bytes",
                         .records = records.data(),
                         .vic_registers = slice(records.data(), vic_registers_record_offset, 48),
                         .color_ram = slice(records.data(), color_ram_record_offset, 1000),
                         .positions = {200, 200 + record_header_size + 2000},
                         .module_lines = " reading module \"VIC-II\" (v1.1) 200bytes -> reading...(48b)(1000b) done.\n"
                                         " reading module \"BEHIND\" (v1.1) 2022bytes -> skipping\n"});
    }
    {
        // The 15 register bytes are the first 15 of the next record, its
        // name field, which is then read as usual at the start + 22.
        snapshot_bytes records;
        // The capture ends at byte 37, yet the next header is read at byte 22. The scan has to go
        // back to the start plus the size instead of going on from where the capture stopped.
        records.module_declaring("CIA2", 22, {}).other_module("MAINCPU", 47);
        cases.push_back(
            {.name = "CIA2 of size 22",
             .records = records.data(),
             .cia2_registers = name_bytes("MAINCPU", 15),
             .positions = {22, 22 + maincpu_size},
             .module_lines = " reading module \"CIA2\" (v1.1) 22bytes -> reading...(15b) done.\n" + maincpu_line});
    }
    {
        snapshot_bytes records;
        // The position must be held in more than 32 bits or stay below a wrap: 0 + 4294967295 is
        // far beyond the file. The C64MEM record behind is there to be captured by mistake if the
        // scan went on, and the row expects no RAM.
        records.module_declaring("MAINCPU", 0xffffffff, pattern(47, 1)).c64mem(ram);
        cases.push_back({.name = "a size of FF FF FF FF ends the scan",
                         .records = records.data(),
                         .positions = {0xffffffff},
                         .module_lines = " reading module \"MAINCPU\" (v1.1) 4294967295bytes -> skipping\n"});
    }
    {
        snapshot_bytes records;
        // The capture takes place before the size is used to move on, so the RAM is complete. The
        // CIA2 record behind it is not reached, and the row expects no registers from it.
        records.module_declaring("C64MEM", 0xffffffff, c64mem_payload(ram), 0, 0).cia2(cia2);
        cases.push_back(
            {.name = "C64MEM of size FF FF FF FF is captured, then the scan ends",
             .records = records.data(),
             .ram = ram,
             .positions = {0xffffffff},
             .module_lines = " reading module \"C64MEM\" (v0.0) 4294967295bytes -> reading...(65536b) done.\n"});
    }
    {
        // The position stays behind its header, and the records behind it,
        // a CIA2 among them, are not read.
        snapshot_bytes records;
        // Going on at the start plus 0 would read the same header again without end, so a size of
        // 0 has to stop the scan. The position is 22, just behind the header.
        records.module_declaring("NULLSIZE", 0, {}).cia2(cia2).module_declaring("LAST", 0, {});
        cases.push_back({.name = "a size of 0 ends the scan",
                         .records = records.data(),
                         .positions = {record_header_size},
                         .module_lines = " reading module \"NULLSIZE\" (v1.1) 0bytes -> skipping\n"});
    }
    {
        // Its capture reads the name of the record behind, which is not read
        // itself; the position stays behind the capture.
        snapshot_bytes records;
        // The position is 22 + 15 = 37, where the capture stopped, not 22 as for a skipped record
        // of size 0. The captured bytes are MAINCPU and eight NULs.
        records.module_declaring("CIA2", 0, {}).other_module("MAINCPU", 47);
        cases.push_back({.name = "a captured record of size 0 is captured and ends the scan",
                         .records = records.data(),
                         .cia2_registers = name_bytes("MAINCPU", 15),
                         .positions = {cia2_registers_record_offset + 15},
                         .module_lines = " reading module \"CIA2\" (v1.1) 0bytes -> reading...(15b) done.\n"});
    }
}

// Later records of the same name overwrite each field as far as they deliver.
void add_repeated_records(std::vector<module_scan_case>& cases) {
    const bytes first_ram = pattern(65536, 1);
    const bytes second_ram = pattern(65536, 2);
    const auto first_vic = pattern_array<48>(3);
    const auto second_vic = pattern_array<48>(4);
    const auto first_colors = pattern_array<1000>(5);
    const auto second_colors = pattern_array<1000>(6);
    const auto first_cia2 = pattern_array<15>(7);
    const auto second_cia2 = pattern_array<15>(8);
    snapshot_bytes second_c64mem;
    second_c64mem.c64mem(second_ram);
    // The second C64MEM delivers 16 bytes; the rest stays from the first.
    const bytes second_c64mem_cut = first_bytes(second_c64mem.data(), 26 + 16);
    // The expected RAM is the first pattern with its first 16 bytes taken from the second. The cut
    // record has to stand last in a sequence, since the bytes of a following record would
    // otherwise be read as the rest of its RAM.
    bytes merged_ram = first_ram;
    std::copy_n(second_ram.begin(), 16, merged_ram.begin());
    const std::string second_c64mem_line = " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(16b) done.\n";
    {
        snapshot_bytes records;
        // VIC-II comes first and C64MEM third, so the row also covers captures in another order
        // than the emulator's.
        records.vicii(first_vic, first_colors)
            .cia2(first_cia2)
            .c64mem(first_ram)
            .vicii(second_vic, second_colors)
            .cia2(second_cia2)
            .append(second_c64mem_cut);
        // The first three records end at 1251 + 67 + 65565 = 66883. The later positions are 68134,
        // 68201 and 133766; the last uses the declared size although just 42 bytes of that record
        // exist.
        constexpr std::uint64_t first_three = vicii_size + cia2_size + c64mem_size;
        cases.push_back(
            {.name = "each record of a name again overwrites as far as it delivers",
             .records = records.data(),
             .ram = merged_ram,
             .vic_registers = as_bytes(second_vic),
             .cia2_registers = as_bytes(second_cia2),
             .color_ram = as_bytes(second_colors),
             .positions = {vicii_size, vicii_size + cia2_size, first_three, first_three + vicii_size,
                           first_three + vicii_size + cia2_size, first_three + vicii_size + cia2_size + c64mem_size},
             .module_lines = vicii_line + cia2_line + c64mem_line + vicii_line + cia2_line + second_c64mem_line});
    }
    {
        snapshot_bytes records;
        records.vicii(first_vic, first_colors).vicii(second_vic, second_colors);
        cases.push_back({.name = "two VIC-II records: the second's bytes",
                         .records = records.data(),
                         .vic_registers = as_bytes(second_vic),
                         .color_ram = as_bytes(second_colors),
                         .positions = {vicii_size, 2 * vicii_size},
                         .module_lines = vicii_line + vicii_line});
    }
    {
        // The file ends at 65565 + 42 = 65607, but the final position is 131130, twice the
        // declared size.
        snapshot_bytes records;
        records.c64mem(first_ram).append(second_c64mem_cut);
        cases.push_back({.name = "a second C64MEM that delivers 16 bytes",
                         .records = records.data(),
                         .ram = merged_ram,
                         .positions = {c64mem_size, 2 * c64mem_size},
                         .module_lines = c64mem_line + second_c64mem_line});
    }
}

// Names that differ from the three in case or length, or hold no NUL, are
// passed over, though each record holds enough bytes for every capture.
void add_other_names(std::vector<module_scan_case>& cases) {
    struct other_name {
        const char* label;
        // All 16 bytes are kept, not a string, because a name can contain a NUL early on or fill
        // the field without one.
        std::array<std::uint8_t, 16> field;
        // The name as the line shows it.
        const char* shown;
    };
    // A match has to cover the name up to its NUL and keep case. The entry of 16 bytes beginning
    // with C64MEM would pass a comparison of the first six bytes only, and the last two entries
    // need printing to stop at 16 bytes. The entry with a leading NUL shows as an empty name, and
    // its length of 7 is given so that the literal is not cut to nothing.
    const other_name other_names[] = {
        {"C64MEM in lower case", name_field("c64mem"), "c64mem"},
        {"C64MEM and a blank", name_field("C64MEM "), "C64MEM "},
        {"C64ME", name_field("C64ME"), "C64ME"},
        {"VIC-II in lower case", name_field("vic-ii"), "vic-ii"},
        {"VIC-II2", name_field("VIC-II2"), "VIC-II2"},
        {"CIA", name_field("CIA"), "CIA"},
        {"CIA2 and a blank", name_field("CIA2 "), "CIA2 "},
        {"CIA2 in lower case", name_field("cia2"), "cia2"},
        {"a NUL, then C64MEM", name_field(std::string_view("\0C64MEM", 7)), ""},
        {"16 bytes beginning with C64MEM", name_field("C64MEMC64MEMC64M"), "C64MEMC64MEMC64M"},
        {"16 bytes without NUL", name_field("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
    };
    const bytes payload = c64mem_payload(pattern(65536, 11));
    for (const other_name& other : other_names) {
        snapshot_bytes records;
        // Both the declared size and the payload are those of a full C64MEM record. A name
        // accepted by mistake would thus deliver captures, while a skipped one leads exactly to
        // KEYBOARD at 65565.
        records.module_named_by_field(other.field, 65565, payload).other_module("KEYBOARD", 96);
        cases.push_back({.name = "skipped name: "s + other.label,
                         .records = records.data(),
                         .positions = {c64mem_size, c64mem_size + keyboard_size},
                         .module_lines = " reading module \""s + other.shown + "\" (v1.1) 65565bytes -> skipping\n" +
                                         keyboard_line});
    }
}

// A size of 1 to 21 continues inside the record's own header: a record
// named XMODULE of that size, then a KEYBOARD record of 118 bytes. Worked out
// by hand from their bytes: XMODULE is bytes 0-6, NUL 7-15, version 1.1 at
// 16-17, the size at 18-21; KEYBOARD's name at 22-29, NUL 30-37, version 1.1
// at 38-39, size 118 at 40-43, then its payload (byte i of it 55 + 7 i). For
// size 1, the record read from byte 1 has the name "MODULE", major 1 (byte
// 17), minor 1 (byte 18, the size's low byte) and the size 00 00 00 'K'.
void add_sizes_inside_the_header(std::vector<module_scan_case>& cases) {
    struct inside_case {
        std::uint32_t size;
        // The positions behind XMODULE's.
        std::vector<std::uint64_t> next_positions;
        // The lines that follow XMODULE's own, which the loop below puts in front.
        std::string lines_from_there;
    };
    // For a size s the next name starts at byte s, the version is at s + 16 and s + 17 and the new
    // size at s + 18 to s + 21, low byte first. With s = 10 the name begins with a NUL, the
    // version is 'O' and 'A', 79.65, and the size is 'R', 'D', 0, 0, which is 0x4452 or 17490.
    // With s = 20 the size comes from bytes 38 to 41, 01 01 76 00, which is 7733505. Most of these
    // sizes lead beyond the file and so end the scan.
    const inside_case inside_cases[] = {
        {1, {1 + 1258291200ull}, " reading module \"MODULE\" (v1.1) 1258291200bytes -> skipping\n"},
        {2, {2 + 1162543104ull}, " reading module \"ODULE\" (v2.0) 1162543104bytes -> skipping\n"},
        {3, {3 + 1497713408ull}, " reading module \"DULE\" (v0.0) 1497713408bytes -> skipping\n"},
        {4, {4 + 1113146699ull}, " reading module \"ULE\" (v0.0) 1113146699bytes -> skipping\n"},
        {5, {5 + 1329748293ull}, " reading module \"LE\" (v0.75) 1329748293bytes -> skipping\n"},
        {6, {6 + 1095713369ull}, " reading module \"E\" (v75.69) 1095713369bytes -> skipping\n"},
        {7, {7 + 1380011842ull}, " reading module \"\" (v69.89) 1380011842bytes -> skipping\n"},
        {8, {8 + 1146241359ull}, " reading module \"\" (v89.66) 1146241359bytes -> skipping\n"},
        {9, {9 + 4477505ull}, " reading module \"\" (v66.79) 4477505bytes -> skipping\n"},
        {10, {10 + 17490ull}, " reading module \"\" (v79.65) 17490bytes -> skipping\n"},
        // Size 68 from bytes 29-32 leads to byte 79, inside KEYBOARD's
        // payload, whose 16 bytes there hold no NUL.
        {11,
         {11 + 68, 11 + 68 + 3300767407ull},
         " reading module \"\" (v65.82) 68bytes -> skipping\n"
         " reading module \"18?FMT[bipw~\x85\x8c\x93\x9a\" (v161.168) 3300767407bytes -> skipping\n"},
        // A size of 0 read from the NUL bytes of KEYBOARD's name ends the
        // scan behind that record's header.
        {12, {12 + record_header_size}, " reading module \"\" (v82.68) 0bytes -> skipping\n"},
        {13, {13 + record_header_size}, " reading module \"\" (v68.0) 0bytes -> skipping\n"},
        {14, {14 + record_header_size}, " reading module \"\" (v0.0) 0bytes -> skipping\n"},
        {15, {15 + record_header_size}, " reading module \"\" (v0.0) 0bytes -> skipping\n"},
        {16, {16 + record_header_size}, " reading module \"\x01\x01\x10\" (v0.0) 0bytes -> skipping\n"},
        {17, {17 + 16777216ull}, " reading module \"\x01\x11\" (v0.0) 16777216bytes -> skipping\n"},
        {18, {18 + 16842752ull}, " reading module \"\x12\" (v0.0) 16842752bytes -> skipping\n"},
        {19, {19 + 1979777280ull}, " reading module \"\" (v0.0) 1979777280bytes -> skipping\n"},
        {20, {20 + 7733505ull}, " reading module \"\" (v0.0) 7733505bytes -> skipping\n"},
        {21, {21 + 30209ull}, " reading module \"\" (v0.1) 30209bytes -> skipping\n"},
    };
    for (const inside_case& inside : inside_cases) {
        snapshot_bytes records;
        records.module_declaring("XMODULE", inside.size, {}).other_module("KEYBOARD", 96);
        // The braces make a list of one element, XMODULE's position; parentheses would make a
        // vector of that many zeros.
        std::vector<std::uint64_t> positions{inside.size};
        positions.insert(positions.end(), inside.next_positions.begin(), inside.next_positions.end());
        cases.push_back({.name = "a size of " + std::to_string(inside.size),
                         .records = records.data(),
                         .positions = positions,
                         .module_lines = " reading module \"XMODULE\" (v1.1) " + std::to_string(inside.size) +
                                         "bytes -> skipping\n" + inside.lines_from_there});
    }
}

// A header cut short by the end of the file, behind a complete record: the
// bytes the file lacks count as 0, a capture gets nothing from beyond the
// end, and the scan passes over 22 bytes and ends. The cut record is named
// as stated, of version 9.8 and size 04 03 02 01.
void add_headers_cut_short(std::vector<module_scan_case>& cases) {
    struct cut_header {
        const char* name;
        // How many bytes of the cut record's 22-byte header are in the file.
        std::size_t left;
        const char* line;
    };
    // The bytes of the size are 01 02 03 04 in the file. With 20 bytes left two of them count,
    // 0x0201 or 513, and with 21 three, 0x030201 or 197121. A name cut short is filled with zeros,
    // so 4 bytes are enough to make CIA2 a match, whereas C64M and VIC- are skipped.
    const cut_header cut_headers[] = {
        {"C64MEM", 1, " reading module \"C\" (v0.0) 0bytes -> skipping\n"},
        {"C64MEM", 4, " reading module \"C64M\" (v0.0) 0bytes -> skipping\n"},
        {"C64MEM", 15, " reading module \"C64MEM\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 16, " reading module \"C64MEM\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 17, " reading module \"C64MEM\" (v9.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 18, " reading module \"C64MEM\" (v9.8) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 20, " reading module \"C64MEM\" (v9.8) 513bytes -> reading...(0b) done.\n"},
        {"C64MEM", 21, " reading module \"C64MEM\" (v9.8) 197121bytes -> reading...(0b) done.\n"},
        {"VIC-II", 1, " reading module \"V\" (v0.0) 0bytes -> skipping\n"},
        {"VIC-II", 4, " reading module \"VIC-\" (v0.0) 0bytes -> skipping\n"},
        {"VIC-II", 15, " reading module \"VIC-II\" (v0.0) 0bytes -> reading...(0b)(0b) done.\n"},
        {"VIC-II", 16, " reading module \"VIC-II\" (v0.0) 0bytes -> reading...(0b)(0b) done.\n"},
        {"VIC-II", 17, " reading module \"VIC-II\" (v9.0) 0bytes -> reading...(0b)(0b) done.\n"},
        {"VIC-II", 18, " reading module \"VIC-II\" (v9.8) 0bytes -> reading...(0b)(0b) done.\n"},
        {"VIC-II", 20, " reading module \"VIC-II\" (v9.8) 513bytes -> reading...(0b)(0b) done.\n"},
        {"VIC-II", 21, " reading module \"VIC-II\" (v9.8) 197121bytes -> reading...(0b)(0b) done.\n"},
        {"CIA2", 1, " reading module \"C\" (v0.0) 0bytes -> skipping\n"},
        {"CIA2", 4, " reading module \"CIA2\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"CIA2", 15, " reading module \"CIA2\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"CIA2", 16, " reading module \"CIA2\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"CIA2", 17, " reading module \"CIA2\" (v9.0) 0bytes -> reading...(0b) done.\n"},
        {"CIA2", 18, " reading module \"CIA2\" (v9.8) 0bytes -> reading...(0b) done.\n"},
        {"CIA2", 20, " reading module \"CIA2\" (v9.8) 513bytes -> reading...(0b) done.\n"},
        {"CIA2", 21, " reading module \"CIA2\" (v9.8) 197121bytes -> reading...(0b) done.\n"},
    };
    for (const cut_header& cut : cut_headers) {
        snapshot_bytes record;
        record.module_declaring(cut.name, 0x04030201, {}, 9, 8);
        snapshot_bytes records;
        // The complete MAINCPU record puts the cut header at byte 69, so the end of the file is
        // met in the middle of a scan and not at its start.
        records.other_module("MAINCPU", 47).append(first_bytes(record.data(), cut.left));
        // The final position is 69 + 22 = 91 whatever size could be read, even where the line
        // shows 513 or 197121 bytes.
        cases.push_back({.name = cut.name + " header with "s + std::to_string(cut.left) + " bytes left",
                         .records = records.data(),
                         .positions = {maincpu_size, maincpu_size + record_header_size},
                         .module_lines = maincpu_line + cut.line});
    }
}

// Copies as many bytes as both sides hold. Anything in `field` behind the prefix keeps its value,
// which is what a capture cut short by the end of the file leaves behind.
void apply_prefix(std::span<std::uint8_t> field, const bytes& prefix) {
    std::copy_n(prefix.begin(), std::min(prefix.size(), field.size()), field.begin());
}

}  // namespace

std::vector<module_scan_case> module_scan_cases() {
    std::vector<module_scan_case> cases;
    add_complete_records(cases);
    add_records_cut_off(cases);
    add_sizes_that_do_not_fit(cases);
    add_repeated_records(cases);
    add_other_names(cases);
    add_sizes_inside_the_header(cases);
    add_headers_cut_short(cases);
    return cases;
}

// Changes `machine` in place, so it should hold the state from before the scan. With the row of
// 435 colours, cells 0 to 434 are replaced, cells 435 to 999 stay as they were, and the RAM and
// registers are untouched because their captures are empty.
void apply_captures(const module_scan_case& row, c64_machine& machine) {
    apply_prefix(machine.ram, row.ram);
    apply_prefix(machine.vic_registers, row.vic_registers);
    apply_prefix(machine.cia2_registers, row.cia2_registers);
    apply_prefix(machine.color_ram, row.color_ram);
}

}  // namespace memlens::testing
