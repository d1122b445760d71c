// The pictures of one snapshot that the companions draw, with the notes
// about each: the instant (the picture the registers and memory give),
// the frame VICE drew, and the frame the replay runs to. memlens-png draws
// the one its options ask for; memlens-rip draws them all; the rules of
// when a note is due (the frame VICE drew differs from the instant, the
// instant lacks the character ROM, a ROM of the replay) are these alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom.h"
#include "c64/vic_memory.h"
#include "image/indexed_image.h"
#include "machine/replay_roms_choice.h"
#include "picture/screen_render.h"
#include "vice/drawn_frame.h"
#include "vice/snapshot_file_replay.h"
#include "vice/vice_snapshot.h"

namespace memlens {

class regular_file;

class snapshot_pictures {
public:
    // `snapshot` as read from the file the user named `input`, drawn with
    // `rom` (null when none is known); both outlive this.
    snapshot_pictures(const c64_snapshot& snapshot, const std::string& input, const character_rom* rom);

    // The chip's view of memory and registers that the instant is drawn
    // from, which the rip's other pictures read too.
    const vic_instant& state() const { return state_; }
    const visible_frame& frame() const { return frame_; }

    // The instant, with or without the border and the sprites.
    screen_picture instant(bool shows_border, bool shows_sprites) const;
    // "INPUT: " and the note that a picture drew blocks for want of the
    // character ROM; none when it did not.
    std::optional<std::string> instant_note(const screen_picture& picture) const;

    // The frame VICE drew, when the snapshot holds one that is not blank;
    // else null (the snapshot's no_drawn_frame or is_blank says why).
    const drawn_frame* stored_frame() const;
    // stored_frame() cut to the display window without the border.
    indexed_image stored_picture(bool shows_border) const;
    // "INPUT: " and drawn_frame_differs_note when the stored frame's window
    // differs from the instant's; none when it does not, when there is no
    // stored frame, or when the instant lacks the ROM (its blocks would
    // differ from any frame). `whole_instant` is the instant with border
    // and sprites when the caller has drawn it, else null and it is drawn.
    std::optional<std::string> differs_note(const screen_picture* whole_instant) const;

private:
    const c64_snapshot& snapshot_;
    const std::string& input_;
    vic_instant state_;
    visible_frame frame_;
};

// Replays `file` (the input the user named, whose header read_c64_snapshot
// accepted) with the ROMs `given` and the character ROM `character` the
// instant is drawn with, as replay_snapshot_file does (the frame after
// too with `runs_next_frame`), each note on the ROMs made a line about the
// input ("INPUT: note"). Refuses what replay_snapshot_file refuses.
snapshot_file_replay replay_snapshot(const regular_file& file, const given_replay_roms& given,
                                     const std::optional<character_rom>& character, bool runs_next_frame = false);

}  // namespace memlens
