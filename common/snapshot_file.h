// A snapshot file opened for positioned reads: its length is known from the
// start, so that no read is asked for bytes the file does not hold.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace memlens {

class snapshot_file {
public:
    // Opens `path` for reading and takes its length. Throws snapshot_refused
    // when it cannot be opened or examined, or is not a regular file (a pipe
    // or a device has no length to check a record against).
    explicit snapshot_file(const std::string& path);
    ~snapshot_file();

    snapshot_file(const snapshot_file&) = delete;
    snapshot_file& operator=(const snapshot_file&) = delete;

    std::uint64_t size() const { return size_; }

    // Whether `length` bytes from `position` lie inside the file.
    bool holds(std::uint64_t position, std::uint64_t length) const {
        return position <= size_ && length <= size_ - position;
    }

    // Fills `into` with the bytes at `position`, which the caller has checked
    // with holds(). Throws snapshot_refused when the system fails the read or
    // the file has become shorter since it was opened. Moves no file position.
    void read_at(std::uint64_t position, std::span<std::uint8_t> into) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace memlens
