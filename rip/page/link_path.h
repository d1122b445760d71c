// A file's path below the page's folder as the relative URL that an href or
// src attribute of the page gives it.
#pragma once

#include <string>
#include <string_view>

namespace memlens {

// `relative_path` (segments separated by '/', bytes as the file system has
// them) with every byte of each segment except the unreserved characters
// A-Z a-z 0-9 - . _ ~ written as % and two upper-case hexadecimal digits,
// so that a name with '#', '?', '%', ':', a space, a quote or non-ASCII
// bytes still names its file and never a fragment, a query or a scheme.
// The result is printable ASCII without & < > " ', safe in any attribute.
std::string link_path(std::string_view relative_path);

}  // namespace memlens
