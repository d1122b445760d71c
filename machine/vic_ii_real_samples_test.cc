// The real snapshots' VIC-II states, left to stand for a frame: the chip
// alone (no CPU writes) draws what the one-instant renderer draws of the
// same registers and memory, in each sample's mode, bank and sprites, from
// the counters each snapshot stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/refusal.h"
#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "machine/testing/vic_chip_fixture.h"
#include "machine/vic_ii.h"
#include "picture/screen_render.h"
#include "tests/reference/vic_rules.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

// The snapshot's RAM through the bank CIA2 selects, with the character ROM
// where the chip sees it.
class snapshot_bus : public vic_bus {
public:
    snapshot_bus(const replay_state& state, std::uint16_t bank) : state_(state), bank_(bank) {}

    std::uint8_t fetch(std::uint16_t address) override { return peek(address); }
    std::uint8_t peek(std::uint16_t address) const override {
        const auto c64_address = static_cast<std::uint16_t>(bank_ + (address & 0x3fffu));
        std::span<const std::uint8_t> rom;
        if (state_.character.has_value()) {
            rom = *state_.character;
        }
        return reference::vic_byte(state_.ram, rom, c64_address);
    }
    std::uint8_t color_ram(std::uint16_t index) override { return state_.vic.color_ram[index & 0x3ffu] & 0x0f; }
    std::uint16_t bank_address() const override { return bank_; }

private:
    const replay_state& state_;
    std::uint16_t bank_;
};

// The character ROM of the one real sample that saved its ROMs: the
// samples without one are drawn with it, so that every sample is compared
// (without a ROM the renderer draws the cells that need it as blocks, and
// the chip has no such stand-in).
std::optional<character_rom> sample_character_rom(const std::filesystem::path& folder) {
    const regular_file file((folder / "rambo2-rom.vsf").string());
    read_snapshot_header(file);
    const replay_state_reading reading = read_replay_state(file);
    EXPECT_NE(reading.state, nullptr) << reading.problem;
    if (reading.state == nullptr) {
        return std::nullopt;
    }
    EXPECT_TRUE(reading.state->character.has_value());
    return reading.state->character;
}

TEST(real_samples, StandingStateDrawsTheRenderersPicture) {
    const std::filesystem::path folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no folder " << folder;
    }
    const std::optional<character_rom> shared_rom = sample_character_rom(folder);
    ASSERT_TRUE(shared_rom.has_value());
    unsigned c64_samples = 0;
    unsigned compared = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".vsf") {
            continue;
        }
        const regular_file file(entry.path().string());
        try {
            const snapshot_header header = read_snapshot_header(file);
            if (header.machine != "C64" && header.machine != "C64SC") {
                continue;
            }
        } catch (const refusal&) {
            continue;
        }
        SCOPED_TRACE(entry.path().stem().string());
        ++c64_samples;
        const replay_state_reading reading = read_replay_state(file);
        EXPECT_NE(reading.state, nullptr) << reading.problem;
        if (reading.state == nullptr) {
            continue;
        }
        replay_state& state = *reading.state;
        if (state.character.has_value() == false) {
            state.character = shared_rom;
        }
        const std::uint16_t bank =
            reference::vic_bank(reference::port_a_pins(state.cia2.port_a, state.cia2.direction_a));
        snapshot_bus bus(state, bank);
        vic_ii chip(state.vic, bus);
        testing::run_frame(chip);
        const vic_instant still{.registers = state.vic.registers,
                                .color_ram = state.vic.color_ram,
                                .memory = vic_memory(std::span<const std::uint8_t, c64_ram_size>(state.ram), bank,
                                                     state.character.has_value() ? &*state.character : nullptr)};
        const indexed_image expected = render_screen(still, {.frame = visible_frame_of(standard_of(state.vic.model)),
                                                             .shows_border = true,
                                                             .shows_sprites = true})
                                           .image;
        const indexed_image& drawn = chip.frame();
        ASSERT_EQ(drawn.width, expected.width);
        ASSERT_EQ(drawn.height, expected.height);
        std::size_t differences = 0;
        for (std::size_t y = 0; y < drawn.height; ++y) {
            for (std::size_t x = 0; x < drawn.width; ++x) {
                if (drawn.at(x, y) != expected.at(x, y)) {
                    ++differences;
                }
            }
        }
        EXPECT_EQ(differences, 0u);
        ++compared;
    }
    EXPECT_GT(c64_samples, 0u);
    EXPECT_EQ(compared, c64_samples);
}

}  // namespace
}  // namespace memlens
