// The files memlens writes, as a table: each form of file a row with its
// suffix, its load address and the console text its writer prints. The
// image file is one of four forms (the PETSCII screen with or without its
// character set); the sprite set is written in every complete run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/reference/video_analysis.h"

namespace memlens::reference {

enum class file_form {
    koala,
    hires,
    petscii_with_character_set,
    petscii_without_character_set,
    sprite_set,
};

struct file_form_row {
    // The name the oracles give the file in their messages: "koala",
    // "hires", "PETSCII screen", "sprite set".
    std::string_view kind;
    // Appended to the output base name.
    std::string_view suffix;
    std::uint16_t load_address = 0;
    // The opening text's first words, in front of the quoted name.
    std::string_view opening;
    // What the writer prints behind the opening's " done.": its lines up to
    // and including "writing done.".
    std::string_view writer_lines;
};

const file_form_row& row_of(file_form form);

// The four names a run can write, as suffixes of the output base name.
constexpr std::string_view koala_suffix = "-koala.kla";
constexpr std::string_view hires_suffix = "-hires.hir";
constexpr std::string_view petscii_suffix = "-petscii.bin";
constexpr std::string_view sprite_set_suffix = "-spriteset.spr";
constexpr std::array<std::string_view, 4> output_suffixes = {koala_suffix, hires_suffix, petscii_suffix,
                                                             sprite_set_suffix};

// The image file that the mode bits select: koala (bitmap and multicolour),
// hires (bitmap), else the PETSCII screen, with its character set only
// when that lies in RAM.
file_form image_form(const video_analysis& video);

// Everything a complete write of the file `name` prints: the opening text
// (cut as every joined console text), " done." and the writer's lines.
std::string written_text(file_form form, const std::string& name);

}  // namespace memlens::reference
