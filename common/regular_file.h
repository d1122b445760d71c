// An input file that is a regular file: opened without waiting, so that a
// FIFO without a writer or a device cannot hang the program, and examined
// before anything is read from it. A file no longer than its reader's limit
// is read whole at once, its image kept in memory: every later read is of
// that image, so that one reading of the file serves every part taken from
// it, and a file replaced while the program works cannot mix two versions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace memlens {

class regular_file {
public:
    // Opens `path` for reading. Refuses it (refusal naming `path`) when it
    // cannot be opened or examined, or is not a regular file: a pipe or a
    // device has no length to check a record against, and may never end.
    // Reads it whole, one read, when it holds at most `whole_up_to` bytes
    // (then closes it); a longer file is read where read_at asks, so that a
    // sparse file of gigabytes costs only the bytes looked at. Refuses a
    // file read whole that the system fails.
    explicit regular_file(const std::string& path, std::uint64_t whole_up_to = 0);
    // A file this program has made in memory (the classic snapshot of a
    // snapshot, say), named `name` in refusals, read as a file read whole.
    regular_file(std::string name, std::vector<std::uint8_t> image);
    ~regular_file();

    regular_file(const regular_file&) = delete;
    regular_file& operator=(const regular_file&) = delete;

    const std::string& path() const { return path_; }
    // The length when the file was opened.
    std::uint64_t size() const { return size_; }

    // Whether `length` bytes from `position` lie inside the file.
    bool holds(std::uint64_t position, std::uint64_t length) const {
        return position <= size_ && length <= size_ - position;
    }

    // Whether the file was read whole: then image() holds it, up to the
    // length it had when opened.
    bool is_read_whole() const { return is_read_whole_; }
    std::span<const std::uint8_t> image() const { return image_; }
    // Whether the whole read found another length than the file had when
    // opened: it was written to meanwhile.
    bool has_changed_size() const { return has_changed_size_; }

    // Fills `into` with the bytes at `position`, which the caller has checked
    // with holds(): from the image of a file read whole, else from the file.
    // Refuses the file when the system fails the read or the file has
    // become shorter since it was opened. Moves no file position.
    void read_at(std::uint64_t position, std::span<std::uint8_t> into) const;

private:
    std::string path_;
    // -1 once the file is read whole.
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool is_read_whole_ = false;
    bool has_changed_size_ = false;
    std::vector<std::uint8_t> image_;
};

// A whole file, or only its size when that exceeds the limit the reader set.
struct small_file {
    std::uint64_t size = 0;
    // Empty when size is beyond the limit.
    std::vector<std::uint8_t> bytes;
};

// Opens the regular file at `path` and reads it whole when it holds at most
// `limit` bytes. Refuses what regular_file refuses, and a file that changes
// its size while it is read.
small_file read_small_file(const std::string& path, std::uint64_t limit);

// Whether a regular file of exactly `size` bytes stands at `path` and can be
// read; never refuses (the search for an optional file uses it).
bool is_readable_file_of_size(const std::string& path, std::uint64_t size);

}  // namespace memlens
