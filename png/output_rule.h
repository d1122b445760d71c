// What memlens-png's output may replace: never the input itself, and an
// existing regular file only when it is a picture of the kinds the program
// writes (PNG or GIF) or empty, unless -f, --force is given; so that
// `memlens-png *.vsf` cannot turn the user's second snapshot into a picture.
#pragma once

#include "common/output_writer.h"
#include "png/command_line.h"

namespace memlens {

// The rule for `options.output`, made from `options.input` and --force;
// refers to `options`, which must outlive it.
replacing_rule output_replacing_rule(const picture_options& options);

}  // namespace memlens
