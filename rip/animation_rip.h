// What a rip adds of the snapshot's next frames (memlens-rip --frames N):
// frames.png, the animated PNG of the frames the replay drew; how many of
// them differ and the loop they settle into; every sprite image they
// showed and the sprite animations it makes up; the characters whose
// images change. Recorded frame by frame while the machine runs, so that
// no frame is kept: the animated PNG is encoded as the frames come.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "c64/character_rom.h"
#include "machine/frame_replay.h"
#include "picture/apng_encode.h"
#include "picture/palette_choice.h"
#include "rip/rip_file.h"

namespace memlens {

// A sprite image the frames showed, with the frames it showed in.
struct animated_sprite_image {
    sprite_in_frame image;
    // Bit n: hardware sprite n showed it in some frame.
    std::uint8_t sprites = 0;
    // Runs of frame numbers, first and last.
    std::vector<std::pair<unsigned, unsigned>> frames;
};

// A stretch of frames in which one animation showed one image.
struct image_run {
    // The index into animation_summary::sprite_images.
    std::size_t image = 0;
    unsigned from_frame = 0;
    unsigned frames = 0;
};

// What one hardware sprite showed, frame by frame, in one band of lines: a
// sprite that a multiplexer reuses further down the frame has a band for
// each use, numbered from the top (0 for a sprite used once).
struct sprite_animation {
    unsigned sprite = 0;
    unsigned band = 0;
    // The lines of the band in the first frame it showed in.
    unsigned first_line = 0;
    unsigned last_line = 0;
    std::vector<image_run> runs;
    // sprite-animation-K.png, when written.
    std::string file;
};

// A character of a character set whose image changed during the frames,
// with each image it had in turn.
struct character_run {
    // The character's eight rows.
    std::array<std::uint8_t, 8> rows{};
    unsigned from_frame = 0;
    // The frames in which its character set was shown with these rows.
    unsigned frames = 0;
};

struct character_animation {
    // The character set's CPU address and the character's code.
    std::uint16_t character_set = 0;
    std::uint8_t code = 0;
    std::vector<character_run> runs;
};

struct animation_summary {
    unsigned frames_asked = 0;
    unsigned frames = 0;
    // How many frames differ from every frame before them.
    unsigned distinct = 0;
    // The shortest period p such that over the second half of the run
    // frame k + p equals frame k, where that half holds it twice; none when
    // no period does.
    std::optional<unsigned> loop;
    // Why the run ended before frames_asked; empty when it did not.
    std::string end_reason;
    std::vector<animated_sprite_image> sprite_images;
    std::vector<sprite_animation> sprite_animations;
    std::vector<character_animation> character_animations;
};

// At most this many sprite animations get an animated strip each.
constexpr std::size_t most_sprite_animation_strips = 16;

struct animation_rip {
    animation_summary summary;
    // frames.png, sprite-animations.png, sprite-animation-K.png (K from 1),
    // font-animation.png: each only when there is something to show.
    std::vector<rip_file> files;
    // The size of frames.png, the replayed frame's.
    std::size_t frame_width = 0;
    std::size_t frame_height = 0;
    std::size_t sprite_animations_width = 0;
    std::size_t sprite_animations_height = 0;
    std::size_t character_animation_width = 0;
    std::size_t character_animation_height = 0;
};

// The shortest period over the second half of `frames` (each frame's
// identity), as animation_summary::loop says; none for fewer than two
// frames.
std::optional<unsigned> loop_period(const std::vector<std::uint64_t>& frames);

// Takes the replay's frames one by one and keeps only what the rip needs
// of them.
class animation_recorder final : public frame_sink {
public:
    // `count` is the frames asked for; `rom` the character ROM the replay
    // runs with (null when not known), which character sets in banks 0 and 2
    // read; `background` ($d021 at the snapshot) goes behind the sprites'
    // cells; every pixel is drawn `scale` x `scale` pixels large (--scale).
    animation_recorder(unsigned count, const chosen_palette& palette, const character_rom* rom, std::uint8_t background,
                       std::size_t scale = 1);

    void take(const replayed_frame& frame) override;

    // The files and the summary, once `run` has ended.
    animation_rip finish(const frames_replay& run);

private:
    struct character_set_runs {
        std::uint16_t character_set = 0;
        std::array<std::vector<character_run>, 256> runs;
    };

    void record_sprites(const replayed_frame& frame);
    void record_character_set(const replayed_frame& frame);

    unsigned count_;
    const chosen_palette& palette_;
    const character_rom* rom_;
    std::uint8_t background_;
    std::size_t scale_;
    const c64_colors* colors_ = nullptr;
    // The rip's files are kept in memory until the folder is written.
    memory_bytes frames_file_;
    std::unique_ptr<apng_encoder> frames_png_;
    std::size_t frame_width_ = 0;
    std::size_t frame_height_ = 0;
    std::vector<std::uint64_t> identities_;
    std::unordered_set<std::uint64_t> seen_identities_;
    unsigned distinct_ = 0;
    std::vector<animated_sprite_image> images_;
    std::vector<sprite_animation> animations_;
    std::vector<character_set_runs> character_sets_;
};

}  // namespace memlens
