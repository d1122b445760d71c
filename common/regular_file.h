// An input file that is a regular file: opened without waiting, so that a
// FIFO without a writer or a device cannot hang the program, and examined
// before anything is read from it.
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
    explicit regular_file(const std::string& path);
    ~regular_file();

    regular_file(const regular_file&) = delete;
    regular_file& operator=(const regular_file&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    // The length when the file was opened.
    std::uint64_t size() const { return size_; }

    // Whether `length` bytes from `position` lie inside the file.
    bool holds(std::uint64_t position, std::uint64_t length) const {
        return position <= size_ && length <= size_ - position;
    }

    // Fills `into` with the bytes at `position`, which the caller has checked
    // with holds(). Refuses the file when the system fails the read or the
    // file has become shorter since it was opened. Moves no file position.
    void read_at(std::uint64_t position, std::span<std::uint8_t> into) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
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
