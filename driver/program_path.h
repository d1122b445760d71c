// The path of the running executable, as the usage text shows it.
#pragma once

#include <string>

namespace memlens {

// The target of /proc/self/exe, cut to 255 characters; empty when the link
// cannot be read or its target is not an absolute path.
std::string program_path();

}  // namespace memlens
