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
            EXPECT_EQ(place.size, field_bytes(snapshot, place.what).size());
        }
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
    EXPECT_FALSE(role_of("MAINCPU").has_value());
    EXPECT_FALSE(role_of("CIA1").has_value());
    EXPECT_FALSE(role_of("VIC-II ").has_value());
}

}  // namespace
}  // namespace memlens
