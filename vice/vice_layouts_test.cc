#include "vice/vice_layouts.h"

#include <gtest/gtest.h>

#include <string>

namespace memlens {
namespace {

TEST(ViceLayouts, EveryFieldOfEveryRowHasTheSizeOfItsPlaceInTheSnapshot) {
    c64_snapshot snapshot;
    snapshot.character_rom.emplace();
    snapshot.kernal_and_basic_roms.emplace();
    for (const record_layout& row : record_layouts()) {
        SCOPED_TRACE(std::string(row.machine) + " " + std::string(row.record));
        EXPECT_EQ(role_of(row.record), row.role);
        EXPECT_TRUE(row.layout == "x64" || row.layout == "x64sc");
        for (const field_place& place : row.fields) {
            if (place.reader == field_reader::both) {
                EXPECT_EQ(place.size, field_bytes(snapshot, place.what).size());
            }
        }
    }
}

TEST(ViceLayouts, EveryFieldLiesInEveryPayloadItsRowIsTakenAt) {
    for (const record_layout& row : record_layouts()) {
        SCOPED_TRACE(std::string(row.machine) + " " + std::string(row.record) + " " + std::to_string(row.minor_first));
        const std::uint64_t needed = replay_payload_needed(row);
        EXPECT_LE(payload_needed(row), needed);
        EXPECT_LE(needed, replay_bytes_wanted(row.role));
        for (const std::uint32_t size : row.payload_sizes) {
            EXPECT_LE(needed, size);
        }
        for (const field_place& place : row.fields) {
            // One place for each field of a row.
            EXPECT_EQ(field_of(row, place.what), &place);
            EXPECT_TRUE(place.count == 1 || place.stride >= place.size);
        }
    }
}

TEST(ViceLayouts, TheReplayTellsLayoutsApartBySizeWhereTheVersionDoesNot) {
    struct sized_case {
        const char* machine;
        const char* record;
        std::uint8_t minor;
        std::uint64_t payload_size;
        // The field's offset in the row found, or 0 for no row.
        payload_field what;
        std::uint32_t offset;
    };
    const sized_case cases[] = {
        {"C64", "CIA2", 2, 45, payload_field::cia_timer_a_state, 37},
        {"C64", "CIA2", 2, 49, payload_field::cia_timer_a_state, 41},
        {"C64SC", "CIA2", 5, 77, payload_field::cia_timer_a_state, 41},
        {"C64SC", "CIA2", 5, 78, payload_field::cia_timer_a_state, 0},
        {"C64", "MAINCPU", 1, 47, payload_field::cpu_interrupt_lines, 35},
        {"C64", "MAINCPU", 3, 79, payload_field::cpu_interrupt_lines, 67},
        {"C64", "MAINCPU", 1, 59, payload_field::cpu_interrupt_lines, 0},
        {"C64SC", "MAINCPU", 1, 59, payload_field::cpu_interrupt_lines, 39},
        {"C64SC", "MAINCPU", 4, 103, payload_field::cpu_jammed, 27},
        {"C64SC", "MAINC64CPU", 5, 103, payload_field::cpu_interrupt_lines, 75},
        {"C64SC", "MAINC64CPU", 5, 99, payload_field::cpu_interrupt_lines, 0},
        {"C64SC", "VIC-II", 1, 2051, payload_field::vic_sprite_mc, 1785},
        {"C64SC", "VIC-II", 3, 2455, payload_field::vic_sprite_mc, 1789},
        {"C64", "VIC-II", 3, 1753, payload_field::vic_sprite_mc, 1194},
    };
    for (const sized_case& each : cases) {
        SCOPED_TRACE(std::string(each.machine) + " " + each.record + " " + std::to_string(each.payload_size));
        const std::uint8_t major = std::string_view(each.record) == "CIA2" ? 2 : 1;
        const record_layout* row = find_layout(each.machine, each.record, major, each.minor, each.payload_size);
        if (each.offset == 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        const field_place* place = field_of(*row, each.what);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->payload_offset, each.offset);
    }
}

TEST(ViceLayouts, EachVersionRangeEndsWhereItSays) {
    struct lookup_case {
        const char* machine;
        const char* record;
        std::uint8_t major;
        std::uint8_t minor;
        const char* layout;  // nullptr: not known
        std::uint64_t payload_needed;
    };
    const lookup_case cases[] = {
        {"C64", "VIC-II", 1, 0, nullptr, 0},       {"C64", "VIC-II", 1, 1, "x64", 1183},
        {"C64", "VIC-II", 1, 3, "x64", 1183},      {"C64", "VIC-II", 1, 4, nullptr, 0},
        {"C64SC", "VIC-II", 1, 1, "x64sc", 1781},  {"C64SC", "VIC-II", 1, 2, "x64sc", 1785},
        {"C64SC", "VIC-II", 1, 3, "x64sc", 1785},  {"C64SC", "VIC-II", 1, 4, nullptr, 0},
        {"C64SC", "VIC-IISC", 1, 3, nullptr, 0},   {"C64SC", "VIC-IISC", 1, 4, "x64sc", 1785},
        {"C64", "VIC-IISC", 1, 4, nullptr, 0},     {"C64", "C64MEM", 0, 0, "x64", 65540},
        {"C64SC", "C64MEM", 0, 1, "x64sc", 65540}, {"C64SC", "C64MEM", 0, 2, nullptr, 0},
        {"C64", "CIA2", 2, 1, nullptr, 0},         {"C64", "CIA2", 2, 2, "x64", 3},
        {"C64SC", "CIA2", 2, 5, "x64sc", 3},       {"C64SC", "CIA2", 2, 6, nullptr, 0},
        {"C64", "C64ROM", 0, 0, "x64", 20480},     {"C64SC", "C64ROM", 0, 1, nullptr, 0},
        {"PLUS4", "C64MEM", 0, 0, nullptr, 0},     {"C64", "c64mem", 0, 0, nullptr, 0},
    };
    for (const lookup_case& each : cases) {
        SCOPED_TRACE(std::string(each.machine) + " " + each.record + " " + std::to_string(each.major) + "." +
                     std::to_string(each.minor));
        const record_layout* row = find_layout(each.machine, each.record, each.major, each.minor);
        if (each.layout == nullptr) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->layout, each.layout);
        EXPECT_EQ(payload_needed(*row), each.payload_needed);
    }
}

TEST(ViceLayouts, OnlyTheRecordsOfTheFieldsHaveARole) {
    EXPECT_EQ(role_of("VIC-IISC"), record_role::video);
    EXPECT_EQ(role_of("C64ROM"), record_role::roms);
    EXPECT_EQ(role_of("MAINCPU"), record_role::cpu);
    EXPECT_EQ(role_of("MAINC64CPU"), record_role::cpu);
    EXPECT_EQ(role_of("SIDEXTENDED"), record_role::sid);
    EXPECT_EQ(role_of("SIDRESID"), record_role::sid);
    EXPECT_FALSE(role_of("CIA1").has_value());
    EXPECT_FALSE(role_of("VIC-II ").has_value());
}

}  // namespace
}  // namespace memlens
