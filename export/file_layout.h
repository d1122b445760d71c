// A file as memlens writes it, as data: the report texts around it and its
// parts in the order they are written, each a report piece and the bytes it
// names. The layouts are pure functions of the captured state; one procedure
// (write_layout) prints and writes any of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "c64/c64_file_format.h"
#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

struct layout_part {
    // The report's piece, printed before the bytes are written; empty for a
    // part that the report does not name.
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

// The file's bytes, the parts one after another: the same bytes that
// write_layout stores, for a program that writes them its own way.
std::vector<std::uint8_t> layout_bytes(const file_layout& layout);

// The kind of the one image file that the mode bits choose: a PETSCII
// screen in text mode, a Koala picture in multicolour bitmap mode, else a
// hires picture.
file_kind image_kind(const video_state& video);

// The layout of a file of `kind` for the captured state.
file_layout layout_of(file_kind kind, const machine_state& machine, const video_state& video);

}  // namespace memlens
