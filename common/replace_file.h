// Writing a file so that it appears whole or not at all: the bytes go to a
// temporary file in the target's directory, which is renamed over the target
// only when it is complete and on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace memlens {

// Why the output could not be written: one line without the file's name,
// for example "cannot create a temporary file in out: Permission denied".
class output_failed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes `path` a file of `content` with mode 0666 less the umask, replacing
// what stood there. Throws output_failed when any step fails; the temporary
// file is then removed and whatever stood at `path` is left as it was.
void replace_file(const std::string& path, std::span<const std::uint8_t> content);

// The directory that holds `path`: the part before its last '/', "/" for a
// name directly under the root, "." for a name without a '/'.
std::string directory_of(const std::string& path);

}  // namespace memlens
