// Which kind of file an input is: one of the files memlens writes, told by
// its name's suffix and its length, or else a snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/c64_file_format.h"

namespace memlens {

enum class file_kind {
    snapshot,
    koala,
    hires,
    petscii,
    sprite_set,
};

// The kind that the end of `name` names: "-koala.kla", "-hires.hir",
// "-petscii.bin", "-spriteset.spr", or else a snapshot.
file_kind kind_by_name(std::string_view name);

// The format of a `kind` file of `size` bytes (a PETSCII screen has two), or
// null when no format of that kind has that size. `kind` is not a snapshot.
const c64_file_format* format_by_size(file_kind kind, std::uint64_t size);

// How a user names the kind, and the sizes it may have, for a refusal:
// "a Koala picture" and "10003 bytes".
std::string_view kind_text(file_kind kind);
std::string kind_sizes_text(file_kind kind);

}  // namespace memlens
