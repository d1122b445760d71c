// The screen of a snapshot as its running machine drew it: the CPU, the
// CIAs and the VIC-II resumed through one whole frame (memlens-png
// --replay).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom.h"
#include "c64/vic_model.h"
#include "image/indexed_image.h"
#include "machine/replay_roms_choice.h"
#include "png/command_line.h"

namespace memlens {

class regular_file;

struct replayed_screen {
    // The frame (its 320 x 200 display window without the border); empty
    // when the replay could not run to the frame's end, and the picture of
    // the snapshot's instant is to stand in.
    std::optional<indexed_image> image;
    // The chip that drew it (an x64 snapshot's follows from its timing).
    vic_model model = vic_model::mos6569r3;
    // Whole sentences about the input, each to be said on its own line: the
    // choice of ROMs and, without an image, the one reason why.
    std::vector<std::string> notes;
};

// Replays the snapshot `input` (options.input), whose header read_c64_snapshot has
// accepted, with the ROMs the options name. Refuses (naming the file) a ROM
// file of the wrong size, as choose_replay_roms does.
// `given` are the --kernal and --basic files, read; `character` is the
// character ROM the picture of the instant is drawn with, which the replay
// runs with too.
replayed_screen replay_screen(const picture_options& options, const regular_file& input, const given_replay_roms& given,
                              const std::optional<character_rom>& character);

}  // namespace memlens
