// The snapshot file header: magic, format version 1.1, machine "C64", and
// the optional emulator version block.
#pragma once

namespace memlens {

class input_file;

enum class header_verdict {
    accepted,  // the file is positioned at the first module record
    rejected,  // the line ends with BEL and the reason; the file is closed
};

// Reads and reports the header of `snapshot`, positioned at offset 0, on one
// console line. An accepted header leaves the file at offset 58 when the
// version block is present and at 37 when it is absent. A file that ends
// before any of the reads is complete stops the program with error 100.
header_verdict check_snapshot_header(input_file& snapshot);

}  // namespace memlens
