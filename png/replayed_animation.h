// memlens-png --frames N: the snapshot's machine run on through N frames
// (replay_frames), each frame encoded as it is drawn into the animated PNG,
// the animated GIF, or the numbered PNGs of --sequence.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom.h"
#include "image/indexed_image.h"
#include "machine/replay_roms_choice.h"
#include "picture/palette_choice.h"
#include "png/command_line.h"

namespace memlens {

class regular_file;

// Whether --frames writes a GIF: an output name that ends in ".gif".
bool writes_gif(const std::string& output);

struct replayed_animation {
    // How many frames were drawn; 0 when the replay could not draw the
    // first, and nothing was written.
    unsigned frames = 0;
    // Whole sentences about the input, each to be said on its own line: the
    // choice of ROMs, what the run met, and why it ended early.
    std::vector<std::string> notes;
};

// Replays `input` (the file options.input names) through options.frame_count frames with the ROMs
// as replay_screen takes them, and writes them as the options say: the
// animated PNG or GIF to options.output, or the files of --sequence.
// Writes nothing when the first frame cannot be drawn.
replayed_animation write_replayed_animation(const picture_options& options, const regular_file& input,
                                            const given_replay_roms& given,
                                            const std::optional<character_rom>& character,
                                            const chosen_palette& palette);

// Writes `still` as an animation of one frame, as the options say.
void write_one_frame_animation(const picture_options& options, const indexed_image& still, const c64_colors& colors);

}  // namespace memlens
