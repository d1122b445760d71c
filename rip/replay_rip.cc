#include "rip/replay_rip.h"

#include <algorithm>

#include "common/quoted_name.h"
#include "picture/png_encode.h"
#include "picture/sprite_sheet.h"

namespace memlens {

replay_rip rip_replay(const frame_replay& replay, const std::string& input, std::uint8_t background,
                      const c64_colors& colors, std::size_t scale) {
    replay_rip rip;
    if (replay.frame.has_value() == false) {
        rip.notes.push_back(named_text(input, "no replay.png: " + replay.fallback_reason));
        return rip;
    }
    rip.frame = rip_file{"replay.png", encode_png(*replay.frame, colors, scale)};
    if (replay.sprites_in_frame.empty()) {
        return rip;
    }
    std::vector<sheet_sprite> strip;
    for (const sprite_in_frame& sprite : replay.sprites_in_frame) {
        strip.push_back({.data = sprite.data,
                         .color = sprite.color,
                         .is_multicolor = sprite.is_multicolor,
                         .is_framed = false,
                         .own_multicolors = sprite_multicolors{.multicolor_1 = sprite.multicolor_0,
                                                               .multicolor_2 = sprite.multicolor_1}});
    }
    const std::size_t columns = std::min(strip.size(), sprites_in_frame_columns);
    rip.sprites =
        rip_file{"sprites-in-frame.png", encode_png(render_sprite_sheet(strip, columns, {.background = background}),
                                                    colors, scale, png_compression::quick)};
    return rip;
}

}  // namespace memlens
