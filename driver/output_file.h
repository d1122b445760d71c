// An output file, created or cut to length 0 on opening. Every operation
// either succeeds or ends the program through error_stop.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace memlens {

class output_file {
public:
    // Opens the file for reading and writing at position 0: created with
    // mode 0666 less the file-creation mask, or cut to length 0.
    explicit output_file(const std::string& name);
    ~output_file();

    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Stores the bytes with one write request; a write that stores fewer
    // stops the program with error 101.
    void write(std::span<const std::uint8_t> bytes);

    // Releases the file; a failure the system reports on closing is ignored.
    void close();

private:
    int fd_ = -1;
};

}  // namespace memlens
