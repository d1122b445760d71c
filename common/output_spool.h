// An output that grows with its input, kept on the disk while it is made
// instead of in memory: an unlinked temporary file in $TMPDIR (or /tmp),
// which leaves nothing behind however the program ends, handed to
// write_output_file once complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/byte_store.h"

namespace memlens {

class output_spool final : public byte_store {
public:
    // Refuses, naming `shown` (the output it is for), when no temporary
    // file can be made.
    explicit output_spool(const std::string& shown);
    ~output_spool() override;
    output_spool(const output_spool&) = delete;
    output_spool& operator=(const output_spool&) = delete;

    void append(std::span<const std::uint8_t> bytes) override;
    void patch(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    std::uint64_t size() const override { return size_; }

    // Writes the whole spool as the output `path` (write_output_file).
    void write_as(const std::string& path, const struct replacing_rule& rule) const;

private:
    void write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);

    std::string shown_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace memlens
