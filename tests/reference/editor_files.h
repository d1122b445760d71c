// The test oracles' own reading of the C64 editors' picture files: their
// layouts as offsets from the published tables (load address, length, and
// where the bitmap, screens, colour RAM and colours lie), the files
// memlens-rip must write of a machine's instant, and the 320 x 200 picture
// a file holds, decoded as the editors' viewers decode it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/reference/rip_reference.h"

namespace memlens::reference {

// The editors' files of the instant: STEM.art for a hires bitmap, STEM.ocp
// for a multicolour one, STEM.ctm for standard and multicolour text whose
// font is known; none for the modes that show black or extended colour.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> expected_editor_files(const rip_machine& machine,
                                                                                     const std::string& stem);

// The picture of a file by its load address and length: 320 x 200 colour
// numbers, row by row; none when no layout has them. FLI files show the
// FLI bug's 24 leftmost pixels as they hold them; a Drazlace file shows its
// first field.
struct decoded_picture {
    std::string format;  // "art", "ocp", "kla", "hir", "bml", "afl", ...
    std::vector<std::uint8_t> pixels;
};
std::optional<decoded_picture> decode_editor_file(std::span<const std::uint8_t> file);

}  // namespace memlens::reference
