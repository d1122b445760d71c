// The one procedure that writes a file layout and reports it.
#pragma once

#include <string>

#include "export/file_layout.h"

namespace memlens {

// Prints the opening text ("Opening file ", the name between double-quote
// marks, " for writing...", cut to 255 characters), creates the file under
// its full name, prints " done." and ends the line; then prints the heading
// and each part's piece before writing its bytes, one write a part straight
// from where they lie; prints "writing done.", ends the line and closes the
// file. A failed operation does not return (error_stop); the file keeps what
// was written before it.
void write_layout(const std::string& name, const file_layout& layout);

}  // namespace memlens
