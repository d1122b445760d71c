// How a memlens-png fuzz input is read: its first byte chooses what the
// rest of the bytes are and the options of the run, so that one corpus
// reaches the file-kind recognition, the snapshot reader and the renderer.
// The seed generator writes inputs of this form.
#pragma once

#include <cstdint>

namespace memlens::png_fuzz {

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

// The other bits: options of the run.
constexpr std::uint8_t no_border_bit = 0x08;
constexpr std::uint8_t no_sprites_bit = 0x10;
constexpr std::uint8_t scale_bit = 0x20;  // --scale 2
// --lower-case; for the snapshot kinds, where it would change nothing,
// --drawn instead (and then no --no-sprites, which it refuses).
constexpr std::uint8_t lower_case_bit = 0x40;
constexpr std::uint8_t chargen_bit = 0x80;  // --chargen with a 4096-byte file

}  // namespace memlens::png_fuzz
