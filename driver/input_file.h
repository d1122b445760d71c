// The snapshot file, read only. Every operation either succeeds or ends the
// program through error_stop.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace memlens {

class input_file {
public:
    // Opens an existing file for reading only, at position 0. A file that
    // cannot be moved about in (a FIFO, with or without a writer) stops the
    // program with error 29 at once, instead of waiting for a writer.
    explicit input_file(const std::string& name);
    ~input_file();

    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // Fills all of `into` with one read request; a file that ends first
    // stops the program with error 100.
    void exact_read(std::span<std::uint8_t> into);

    // Delivers up to into.size() bytes with one read request and returns how
    // many came (0 at or beyond the end of the file). Elements from that
    // count on keep their content.
    std::size_t counted_read(std::span<std::uint8_t> into);

    // The position of the next read, in bytes from the start of the file.
    std::uint64_t current_position() const;

    // Sets the position to an absolute offset; beyond the end is allowed.
    void move_position(std::uint64_t offset);

    // True when the position is at or beyond the file's length.
    bool is_at_end() const;

    // Releases the file; a failure the system reports on closing is ignored.
    void close();

private:
    int fd_ = -1;
    // Kept here rather than asked of the system: only this object moves it.
    std::uint64_t position_ = 0;
};

}  // namespace memlens
