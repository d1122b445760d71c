// The file operations of the fuzz harnesses: the harness's own, which end
// the fuzzing run when the harness itself cannot go on (never a finding).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memlens::fuzzing {

// Says what the harness could not do, with the system's reason, and aborts.
[[noreturn]] void harness_failure(std::string_view what, const std::string& path);

// A new directory of its own named after `prefix`, on a memory file system
// where possible, so that the many small files of a long run cost no disk
// writes. It is removed with all it holds when the process exits; one left
// by a harness that ended otherwise (killed, timed out, crashed) is removed
// by the next one of the same `prefix`.
std::string private_directory(std::string_view prefix);

// Writes `content` as the file `path` with `mode` (less the umask).
void put_file(const std::string& path, std::span<const std::uint8_t> content, mode_t mode = 0600);

// The whole file, or none when nothing stands under `path` (or the system
// takes no such name); `mode`, when given, receives its permission bits.
std::optional<std::vector<std::uint8_t>> file_content(const std::string& path, unsigned* mode = nullptr);

}  // namespace memlens::fuzzing
