// Builds snapshot files in code: a header, then module records, with every
// field open to corruption. The tests and the demo snapshot use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memlens {

using bytes = std::vector<std::uint8_t>;

// The fields of a snapshot header, accepted as they stand.
struct header_fields {
    std::string magic = std::string("VICE Snapshot File\x1a", 19);
    std::uint8_t major = 1;
    std::uint8_t minor = 1;
    // Filled up with NUL to 16 bytes; longer texts are cut to 16.
    std::string machine = "C64";
    bool has_version_block = false;
};

// An accepted header with one field changed.
header_fields header_with_version_block();
header_fields header_with_magic(std::string magic);
header_fields header_with_version(std::uint8_t major, std::uint8_t minor);
header_fields header_with_machine(std::string machine);

// What a test puts into a C64: every byte that memlens captures.
struct c64_machine {
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(65536, 0);
    std::array<std::uint8_t, 48> vic_registers{};
    std::array<std::uint8_t, 15> cia2_registers{};
    std::array<std::uint8_t, 1000> color_ram{};

    std::uint8_t& vic(unsigned c64_register) { return vic_registers.at(c64_register - 0xd000); }
};

class snapshot_bytes {
public:
    snapshot_bytes& header(const header_fields& fields = {});

    // A module record whose size field holds 22 + payload size.
    snapshot_bytes& module(std::string_view name, std::span<const std::uint8_t> payload, std::uint8_t major = 1,
                           std::uint8_t minor = 1);
    // A module record whose size field says `declared_size`, whatever the
    // payload that follows it.
    snapshot_bytes& module_declaring(std::string_view name, std::uint32_t declared_size,
                                     std::span<const std::uint8_t> payload, std::uint8_t major = 1,
                                     std::uint8_t minor = 1);
    // A raw 16-byte name field, for names without a NUL.
    snapshot_bytes& module_named_by_field(const std::array<std::uint8_t, 16>& field, std::uint32_t declared_size,
                                          std::span<const std::uint8_t> payload, std::uint8_t major = 1,
                                          std::uint8_t minor = 1);

    // The three records memlens captures, laid out as the emulator writes
    // them (C64MEM 0.0 with 65565 bytes, CIA2 2.2 with 67, VIC-II 1.1 with
    // 1251), and a record it passes over.
    snapshot_bytes& c64mem(std::span<const std::uint8_t> ram);
    snapshot_bytes& vicii(std::span<const std::uint8_t, 48> registers, std::span<const std::uint8_t, 1000> color_ram);
    snapshot_bytes& cia2(std::span<const std::uint8_t, 15> registers);
    snapshot_bytes& other_module(std::string_view name = "MAINCPU", std::size_t payload_size = 47);

    // A complete snapshot of `machine`: header, a CPU record, the three
    // captured records and a keyboard record.
    snapshot_bytes& machine(const c64_machine& machine, const header_fields& fields = {});

    snapshot_bytes& append(std::span<const std::uint8_t> raw);
    snapshot_bytes& append(std::string_view raw);
    snapshot_bytes& put_le32(std::uint32_t value);

    const bytes& data() const { return data_; }
    bytes& data() { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    bytes data_;
};

// The C64MEM payload as the emulator writes it: CPU port data and direction,
// EXROM, GAME, the RAM, then three bytes of memory configuration state.
bytes c64mem_payload(std::span<const std::uint8_t> ram);

// Offsets in a record that the captures read, counted from its first byte.
constexpr std::size_t ram_record_offset = 26;
constexpr std::size_t vic_registers_record_offset = 1141;
constexpr std::size_t color_ram_record_offset = 65;
constexpr std::size_t cia2_registers_record_offset = 22;

// A 16-byte name field: the text's bytes (at most 16), then NUL.
std::array<std::uint8_t, 16> name_field(std::string_view text);

// The first `length` bytes of `content`: a file cut short.
bytes first_bytes(std::span<const std::uint8_t> content, std::size_t length);

// Filler bytes that differ from one offset to the next and from one seed to
// another, so that a block taken from the wrong place shows: byte i is
// (seed + 7 i) mod 251.
bytes pattern(std::size_t length, unsigned seed);

// Writes `content` to `path`, replacing it; false when that failed.
bool write_file(const std::string& path, std::span<const std::uint8_t> content);

}  // namespace memlens
