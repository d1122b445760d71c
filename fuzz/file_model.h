// The fuzz harness's own picture of the files memlens writes: for the video
// state it computed, which image file the mode selects, every byte of it
// and of the sprite set file, and the console lines of each writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/snapshot_model.h"
#include "fuzz/video_model.h"

namespace memlens::fuzzing {

// The four names a run can write, as suffixes of the output base name.
constexpr std::string_view koala_suffix = "-koala.kla";
constexpr std::string_view hires_suffix = "-hires.hir";
constexpr std::string_view petscii_suffix = "-petscii.bin";
constexpr std::string_view sprite_set_suffix = "-spriteset.spr";
constexpr std::array<std::string_view, 4> output_suffixes = {koala_suffix, hires_suffix, petscii_suffix,
                                                             sprite_set_suffix};

// A stretch of an expected file and where its bytes come from, so that a
// difference can be named.
struct file_part {
    std::string what;
    std::size_t offset = 0;
    std::size_t length = 0;
    // "RAM $6000", "colour RAM", "$d020", "constant $6000".
    std::string source;
    // Where the part begins in RAM, when it is taken from there.
    std::optional<std::uint16_t> ram_address;
};

struct expected_file {
    // "koala", "hires", "PETSCII screen", "sprite set".
    std::string kind;
    std::string_view suffix;
    // The opening text's first words and the writer's lines behind " done.".
    std::string_view opening;
    std::string lines;
    std::vector<std::uint8_t> content;
    std::vector<file_part> parts;
};

// The kind of image file that the mode bits select: "koala", "hires" or
// "PETSCII screen".
std::string image_file_kind(const reference_video& video);

// The image file that the mode bits select: koala (bitmap and multicolour),
// hires (bitmap) or PETSCII screen (text, with the font only when it lies
// in RAM).
expected_file image_file(const reference_machine& machine, const reference_video& video);

expected_file sprite_set_file(const reference_machine& machine, const reference_video& video);

// The part of `file` that holds byte `offset`; the last part when none does.
const file_part& part_at(const expected_file& file, std::size_t offset);

}  // namespace memlens::fuzzing
