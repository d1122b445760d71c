// The many-frame replay of the animated samples that VICE wrote, where the
// shared sample folders are there: frame k of a 50-frame run against
// VICE's screenshot of the k-th whole frame after the snapshot.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "common/regular_file.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "machine/testing/sample_machines.h"
#include "picture/testing/decoded_png.h"
#include "tests/support/files.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

const std::string anim_folder = MEMLENS_ANIM_SAMPLES;
const std::string real_folder = MEMLENS_REAL_SAMPLES;

// Keeps the frames whose numbers VICE's screenshots have.
class chosen_frames final : public frame_sink {
public:
    void take(const replayed_frame& frame) override {
        if (vice_frames.contains(frame.number)) {
            kept[frame.number] = frame.image;
        }
    }

    static constexpr std::array<unsigned, 8> vice_numbers = {1, 2, 3, 4, 5, 10, 25, 50};
    const std::set<unsigned> vice_frames{vice_numbers.begin(), vice_numbers.end()};
    std::map<unsigned, indexed_image> kept;
};

TEST(AnimationSamples, EachFrameOfFiftyEqualsVicesUpToThePalette) {
    if (std::filesystem::is_directory(anim_folder) == false || std::filesystem::is_directory(real_folder) == false) {
        GTEST_SKIP() << "no sample folders at " << anim_folder << " and " << real_folder;
    }
    // The samples hold no ROMs: they ran with these.
    const replay_roms roms = testing::roms_of_sample(real_folder + "/asm6502lang-end.vsf");
    ASSERT_TRUE(roms.character.has_value());
    for (const std::string_view name : {"sprite-anim.trunk", "scroll.trunk"}) {
        SCOPED_TRACE(name);
        const std::string base = anim_folder + "/" + std::string(name);
        const auto state = testing::sample_machine(base + ".vsf");
        ASSERT_NE(state, nullptr);
        chosen_frames frames;
        const frames_replay run = replay_frames(*state, roms, 50, frames);
        EXPECT_EQ(run.frames, 50u) << run.end_reason;
        EXPECT_EQ(run.end_reason, "");
        for (const unsigned number : chosen_frames::vice_numbers) {
            SCOPED_TRACE("frame " + std::to_string(number));
            ASSERT_TRUE(frames.kept.contains(number));
            const testing::rgb_picture picture =
                testing::decode_rgb_png(testing::file_bytes(base + ".f" + std::to_string(number) + ".png"));
            EXPECT_TRUE(testing::equals_up_to_palette(frames.kept.at(number), picture));
        }
    }
}

}  // namespace
}  // namespace memlens
