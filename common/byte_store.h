// Where an encoder writes a file as it makes it: bytes appended at the end,
// and a few written over again (a count that is known only at the end).
// In memory (memory_bytes), or in a spool file on the disk
// (output_spool.h) for an output that grows with its input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace memlens {

class byte_store {
public:
    virtual ~byte_store() = default;
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
    // Writes `bytes` over those from `offset` on, which are there.
    virtual void patch(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint64_t size() const = 0;
};

class memory_bytes final : public byte_store {
public:
    void append(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void patch(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    std::uint64_t size() const override { return bytes_.size(); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace memlens
