// The file operations of memlens-png. Each either succeeds or ends the run
// through refuse_file_system, naming the file the user gave.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace memlens {

// A whole file, or only its size when that exceeds the limit the reader set.
struct small_file {
    std::uint64_t size = 0;
    // Empty when size is beyond the limit.
    std::vector<std::uint8_t> bytes;
};

// Opens the regular file at `path` and reads it whole when it holds at most
// `limit` bytes. Refuses a file that cannot be opened or read, is not a
// regular file, or changes its size while it is read.
small_file read_small_file(const std::string& path, std::uint64_t limit);

// Whether a regular file of exactly `size` bytes stands at `path` and can be
// read; never refuses (the search for an optional file uses it).
bool is_readable_file_of_size(const std::string& path, std::uint64_t size);

// Writes `content` as the file `path`: into a new file beside it, which is
// then renamed to `path` (replacing what stood there), so that `path` never
// holds part of the content. On any failure the new file is removed and
// the run ends, naming `path`. The file gets mode 0666 less the
// file-creation mask, as a shell redirection would make it.
void write_file_replacing(const std::string& path, std::span<const std::uint8_t> content);

}  // namespace memlens
