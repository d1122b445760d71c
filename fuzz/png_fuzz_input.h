// How a memlens-png fuzz input is read: its first two bytes choose what the
// rest of the bytes are and the options of the run, so that one corpus
// reaches the file-kind recognition, the snapshot reader, the renderer and
// the replay. The seed generator writes inputs of this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/palette_option.h"

namespace memlens::png_fuzz {

constexpr std::size_t choice_size = 2;

// Bits 0-2 of the first byte: the kind of the rest.
enum input_kind : std::uint8_t {
    snapshot_input = 0,        // a file named in.vsf
    koala_input = 1,           // in-koala.kla
    hires_input = 2,           // in-hires.hir
    petscii_input = 3,         // in-petscii.bin
    sprite_set_input = 4,      // in-spriteset.spr
    chip_state_input = 5,      // registers, colour RAM, RAM, ROM: straight to the renderer
    named_snapshot_input = 6,  // a snapshot under a name of no memlens file: in.snap
    unwritable_input = 7,      // in.vsf, with the picture to go into a missing folder
};
constexpr std::uint8_t kind_mask = 0x07;

// Its other bits: options of the run.
constexpr std::uint8_t no_border_bit = 0x08;
constexpr std::uint8_t no_sprites_bit = 0x10;
constexpr std::uint8_t scale_bit = 0x20;  // --scale 2
// --lower-case; for the snapshot kinds, where it would change nothing,
// --drawn instead (and then no --no-sprites, which it refuses).
constexpr std::uint8_t lower_case_bit = 0x40;
constexpr std::uint8_t chargen_bit = 0x80;  // --chargen with a 4096-byte file

// The second byte: the palette in bits 0-1 (fuzzing::palette_mask), and
// --replay for the snapshot kinds, where it takes the place of --drawn and
// --no-sprites, which it refuses.
constexpr std::uint8_t replay_bit = 0x04;
// With replay_bit: --frames 3 in place of --replay, and with lower_case_bit
// the output a GIF.
constexpr std::uint8_t frames_bit = 0x08;

}  // namespace memlens::png_fuzz
