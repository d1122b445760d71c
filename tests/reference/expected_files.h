// The bytes of each file memlens writes, put together from the captured
// machine and the blocks' addresses, part by part, so that an oracle can
// name the part in which a written file differs:
//
//   koala           $6000, bitmap 8000, screen 1000, colour RAM 1000, $d021
//   hires           $6000, bitmap 8000, screen 1000, $d020
//   PETSCII screen  $3000, [character set 2048,] screen 1000, colour RAM 1000, $d020
//   sprite set      $2000, then for sprites 1 to 8: 63 bytes and a 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/video_analysis.h"

namespace memlens::reference {

// The blocks the files take from RAM, in bytes: a bitmap of 40 x 25 cells
// of 8 bytes, a screen of 40 x 25 cells, 256 characters of 8 bytes, a
// sprite of 21 rows of 3 bytes.
constexpr std::size_t bitmap_length = 40 * 25 * 8;
constexpr std::size_t screen_length = 40 * 25;
constexpr std::size_t character_set_length = 256 * 8;
constexpr std::size_t sprite_length = 21 * 3;

// A stretch of an expected file and where its bytes come from.
struct file_part {
    // "bitmap", "colour RAM", "filler of sprite 3".
    std::string what;
    std::size_t offset = 0;
    std::size_t length = 0;
    // "RAM $6000", "colour RAM", "$d020", "constant $6000".
    std::string source;
    // Where the part begins in RAM, when it is taken from there.
    std::optional<std::uint16_t> ram_address;
};

struct expected_file {
    file_form form = file_form::koala;
    std::vector<std::uint8_t> content;
    // In file order, covering the content without a gap.
    std::vector<file_part> parts;
};

// The RAM blocks a file is made of; each form takes the ones it holds.
struct block_addresses {
    std::uint16_t bitmap = 0;
    std::uint16_t screen = 0;
    std::uint16_t character_set = 0;
    std::array<std::uint16_t, 8> sprites{};
};

// The file of `form` for `machine`, its blocks at `blocks`, the colour
// bytes from the machine's colour RAM and registers. Throws
// std::out_of_range when a block would run past the 64 KiB: a mistake in
// a test's own addresses, which no analysis gives.
expected_file expected_file_of(file_form form, const c64_machine& machine, const block_addresses& blocks);

// The blocks that the processing report names.
block_addresses blocks_of(const report_values& report);

// The files of a complete run on `machine`: the image file its mode bits
// select, and the sprite set.
expected_file image_file(const c64_machine& machine, const video_analysis& video);
expected_file sprite_set_file(const c64_machine& machine, const video_analysis& video);

// The part of `file` that holds byte `offset`; the last part when none does.
const file_part& part_at(const expected_file& file, std::size_t offset);

}  // namespace memlens::reference
