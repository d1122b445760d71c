// The opening line that every writer prints around creating its file.
#pragma once

#include <string>
#include <string_view>

#include "driver/output_file.h"

namespace memlens {

// Prints `opening`, the file name between double-quote marks and
// " for writing..." as one text cut to 255 characters, leaving the line open
// for the open's result.
void print_opening(std::string_view opening, const std::string& name);

// Ends the opening line once the file is open.
void print_opened();

}  // namespace memlens
