// Writing an output file as careful tools write one. A name that is a
// regular file, or no file yet, gets its content through a temporary file
// in the same folder that is renamed over it once complete and on the disk,
// so that it appears whole or not at all, also after a signal. A name that
// is a device or a FIFO is opened and written directly, as a shell's
// redirection would. A symbolic link is followed: the file it names is
// written, never the link replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace memlens {

// What an output may replace besides a device or a FIFO, which it writes
// where they stand: never the input itself, and an existing regular file
// only when the program's own kind of output stands there, unless forced.
struct replacing_rule {
    // The file the output was made from; empty for none. The output is never
    // this file, by device and inode (a link or a second name of it too).
    std::string input;
    // Why the regular file at the output must be kept, given up to its first
    // `head_size` bytes ("it is a VICE snapshot"); empty when it may be
    // replaced. Null: every file may be.
    std::string (*kept_because)(std::span<const std::uint8_t> head) = nullptr;
    // -f, --force: the file is replaced whatever it holds (never the input).
    bool is_forced = false;
};

// As many first bytes of an existing file as replacing_rule::kept_because
// is shown.
constexpr std::size_t head_size = 64;

// Writes `content` as the output `path`. A new or replaced regular file
// gets mode 0666 less the file-creation mask. Refuses (a refusal naming
// `path`) when a step fails: a folder that cannot take the temporary file,
// an existing file that the user may not write (kept as it is), a device
// that refuses the bytes (ENOSPC of /dev/full, EPIPE of a FIFO whose reader
// has gone, ENXIO of a FIFO without a reader), a link that leads nowhere
// writable, an output that `rule` keeps ("not replaced: " and the reason,
// with the option that forces it where one does). On a refusal the
// temporary file is removed and whatever stood at `path` is left as it was.
void write_output_file(const std::string& path, std::span<const std::uint8_t> content, const replacing_rule& rule = {});

// The same with the `size` bytes of the open file `spool` from its start as
// the content, copied a piece at a time: an output too large to be held in
// memory, written into a temporary file first (output_spool.h).
void write_output_file(const std::string& path, int spool, std::uint64_t size, const replacing_rule& rule = {});

// The folder that holds `path`: the part before its last '/', "/" for a
// name directly under the root, "." for a name without a '/'.
std::string directory_of(const std::string& path);

// The name that `path` stands for once every symbolic link in its last
// part is followed (links in the folders above are left to the system):
// `path` itself when it is no link. Refuses a chain of more than 40 links
// (ELOOP), as the system would.
std::string followed_link(const std::string& path);

}  // namespace memlens
