// The SID engine's record of the real samples, where the folder is there:
// the state is read from the 133-byte layout and from no other, and its
// registers are those of the "SID" record beside it.
#include "vice/sid_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/regular_file.h"
#include "vice/state_payload.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

const std::string real_folder = MEMLENS_REAL_SAMPLES;

// The 32 registers at the end of the "SID" record's payload.
std::array<std::uint8_t, 32> sid_record_registers(const regular_file& file) {
    const snapshot_header header = read_snapshot_header(file);
    record_walk records(file, header.first_record);
    std::array<std::uint8_t, 32> registers{};
    while (std::optional<record_header> record = records.next()) {
        if (record->name == "SID") {
            const state_payload payload = read_state_payload(file, header.machine, *record, record->size);
            if (payload.bytes.size() >= 32) {
                std::copy(payload.bytes.end() - 32, payload.bytes.end(), registers.begin());
            }
        }
    }
    return registers;
}

struct sample_case {
    const char* name;
    bool has_state;
};

TEST(SidRecord, TheEngineStateOfTheCycleExactLayoutOnly) {
    if (std::filesystem::is_directory(real_folder) == false) {
        GTEST_SKIP() << "no sample folder at " << real_folder;
    }
    const sample_case cases[] = {
        {"conjurer-snapshot.vsf", true},  // SIDEXTENDED 1.4, 133 bytes
        {"poker4-snapshot.vsf", true},
        {"quake64-snap.vsf", false},               // 1.4, saved empty
        {"rambo2-rom.vsf", false},                 // 1.1, 132 bytes
        {"dragonrock-plus4-snapshot.vsf", false},  // no SID records
    };
    for (const sample_case& each : cases) {
        SCOPED_TRACE(each.name);
        const regular_file file(real_folder + "/" + each.name);
        const std::optional<sid_chip_state> state = read_sid_state(file);
        ASSERT_EQ(state.has_value(), each.has_state);
        if (state.has_value()) {
            // The 25 that a program writes; the engine keeps the read-only
            // four behind them as they read then.
            const std::array<std::uint8_t, 32> written = sid_record_registers(file);
            EXPECT_TRUE(std::equal(written.begin(), written.begin() + 25, state->registers.begin()));
            // Voice 3's oscillator and envelope, drawn from the state, read
            // as the engine's $d41b and $d41c.
            const sid_voice_3 voices(*state);
            EXPECT_EQ(voices.envelope(), state->registers[28]);
            if (voices.is_output_known()) {
                EXPECT_EQ(voices.oscillator(), state->registers[27]);
            }
            for (const sid_voice_state& voice : state->voices) {
                EXPECT_LE(voice.accumulator, 0xffffffu);
                EXPECT_GT(voice.rate_period, 0u);
            }
        }
    }
}

}  // namespace
}  // namespace memlens
