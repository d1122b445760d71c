// A file as memlens writes it, as data: the report texts around it and its
// parts in the order they are written, each a report piece and the bytes it
// names. The layouts are pure functions of the captured state; one procedure
// (write_layout) prints and writes any of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/c64_file_format.h"

namespace memlens {

struct layout_part {
    // Printed before the bytes are written; empty for a part that the report
    // does not name.
    std::string_view report_piece;
    // Straight from the captured memory, or a constant of the format; empty
    // for a piece that names what is left out.
    std::span<const std::uint8_t> bytes;
    // The report line ends behind this piece, before its bytes are written.
    bool ends_line = false;
};

struct file_layout {
    // The file format the parts make up, byte for byte.
    const c64_file_format* format = nullptr;
    // The first line's first piece: "Opening file " or "Opening sprites ".
    std::string_view opening;
    // The second line's first piece, such as " writing koala-image ($6000):".
    std::string_view heading;
    std::vector<layout_part> parts;
};

}  // namespace memlens
