// The bytes of the files that memlens is expected to write, put together
// here from the bytes a test placed in its machine and from addresses that
// the test states itself, without the program's own code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "tools/snapshot_bytes.h"

namespace memlens::testing {

// The koala file: $6000, 8000 bitmap bytes, 1000 screen bytes, the colour
// RAM and the background colour ($d021).
bytes koala_file(const c64_machine& machine, std::uint16_t bitmap, std::uint16_t screen);

// The hires file: $6000, 8000 bitmap bytes, 1000 screen bytes and the
// border colour ($d020).
bytes hires_file(const c64_machine& machine, std::uint16_t bitmap, std::uint16_t screen);

// The PETSCII screen file: $3000, the 2048 font bytes when `font` is given,
// 1000 screen bytes, the colour RAM and the border colour.
bytes petscii_file(const c64_machine& machine, std::optional<std::uint16_t> font, std::uint16_t screen);

// The sprite set file: $2000, then for each sprite 63 bytes from its
// address and a 0.
bytes sprite_file(const c64_machine& machine, const std::array<std::uint16_t, 8>& sprites);

// The names in `directory` (no "." or ".."), to tell which files a run left.
std::set<std::string> names_in(const std::string& directory);

}  // namespace memlens::testing
