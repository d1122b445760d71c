#include "tests/builders/snapshot_bytes.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace memlens {

namespace {

constexpr std::uint32_t record_header_size = 22;

}  // namespace

std::array<std::uint8_t, 16> name_field(std::string_view text) {
    std::array<std::uint8_t, 16> field{};
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
    return field;
}

bytes first_bytes(std::span<const std::uint8_t> content, std::size_t length) {
    const std::size_t kept = std::min(length, content.size());
    return bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(kept));
}

header_fields header_with_version_block() {
    header_fields fields;
    fields.has_version_block = true;
    return fields;
}

header_fields header_with_magic(std::string magic) {
    header_fields fields;
    fields.magic = std::move(magic);
    return fields;
}

header_fields header_with_version(std::uint8_t major, std::uint8_t minor) {
    header_fields fields;
    fields.major = major;
    fields.minor = minor;
    return fields;
}

header_fields header_with_machine(std::string machine) {
    header_fields fields;
    fields.machine = std::move(machine);
    return fields;
}

snapshot_bytes& snapshot_bytes::append(std::span<const std::uint8_t> raw) {
    data_.insert(data_.end(), raw.begin(), raw.end());
    return *this;
}

snapshot_bytes& snapshot_bytes::append(std::string_view raw) {
    data_.insert(data_.end(), raw.begin(), raw.end());
    return *this;
}

snapshot_bytes& snapshot_bytes::put_le32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        data_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
}

snapshot_bytes& snapshot_bytes::header(const header_fields& fields) {
    append(fields.magic);
    data_.push_back(fields.major);
    data_.push_back(fields.minor);
    append(name_field(fields.machine));
    if (fields.has_version_block) {
        append(std::string_view("VICE Version\x1a", 13));
        // major, minor, build, 0, then the revision, as the emulator writes it.
        const std::array<std::uint8_t, 8> version{3, 3, 0, 0, 0x20, 0x91, 0, 0};
        append(version);
    }
    return *this;
}

snapshot_bytes& snapshot_bytes::module_named_by_field(const std::array<std::uint8_t, 16>& field,
                                                      std::uint32_t declared_size,
                                                      std::span<const std::uint8_t> payload, std::uint8_t major,
                                                      std::uint8_t minor) {
    append(field);
    data_.push_back(major);
    data_.push_back(minor);
    put_le32(declared_size);
    return append(payload);
}

snapshot_bytes& snapshot_bytes::module_declaring(std::string_view name, std::uint32_t declared_size,
                                                 std::span<const std::uint8_t> payload, std::uint8_t major,
                                                 std::uint8_t minor) {
    return module_named_by_field(name_field(name), declared_size, payload, major, minor);
}

snapshot_bytes& snapshot_bytes::module(std::string_view name, std::span<const std::uint8_t> payload, std::uint8_t major,
                                       std::uint8_t minor) {
    return module_declaring(name, static_cast<std::uint32_t>(record_header_size + payload.size()), payload, major,
                            minor);
}

bytes c64mem_payload(std::span<const std::uint8_t> ram) {
    constexpr std::array<std::uint8_t, 4> before_ram{0x37, 0x2f, 0x00, 0x00};
    constexpr std::array<std::uint8_t, 3> after_ram{0x07, 0x00, 0x00};
    bytes payload(before_ram.size() + ram.size() + after_ram.size());
    const auto ram_start = std::copy(before_ram.begin(), before_ram.end(), payload.begin());
    const auto ram_end = std::copy(ram.begin(), ram.end(), ram_start);
    std::copy(after_ram.begin(), after_ram.end(), ram_end);
    return payload;
}

snapshot_bytes& snapshot_bytes::c64mem(std::span<const std::uint8_t> ram) {
    return module("C64MEM", c64mem_payload(ram), 0, 0);
}

snapshot_bytes& snapshot_bytes::vicii(std::span<const std::uint8_t, 48> registers,
                                      std::span<const std::uint8_t, 1000> color_ram) {
    constexpr std::size_t payload_size = 1251 - record_header_size;
    bytes payload = pattern(payload_size, 99);
    std::copy(color_ram.begin(), color_ram.end(), payload.begin() + (color_ram_record_offset - record_header_size));
    std::copy(registers.begin(), registers.end(), payload.begin() + (vic_registers_record_offset - record_header_size));
    return module("VIC-II", payload, 1, 1);
}

snapshot_bytes& snapshot_bytes::cia2(std::span<const std::uint8_t, 15> registers) {
    constexpr std::size_t payload_size = 67 - record_header_size;
    bytes payload = pattern(payload_size, 77);
    std::copy(registers.begin(), registers.end(), payload.begin());
    return module("CIA2", payload, 2, 2);
}

snapshot_bytes& snapshot_bytes::other_module(std::string_view name, std::size_t payload_size) {
    return module(name, pattern(payload_size, 55), 1, 1);
}

snapshot_bytes& snapshot_bytes::machine(const c64_machine& machine, const header_fields& fields) {
    header(fields);
    other_module("MAINCPU", 47);
    c64mem(machine.ram);
    cia2(machine.cia2_registers);
    vicii(machine.vic_registers, machine.color_ram);
    other_module("KEYBOARD", 96);
    return *this;
}

bytes pattern(std::size_t length, unsigned seed) {
    bytes result(length);
    for (std::size_t i = 0; i < length; ++i) {
        result[i] = static_cast<std::uint8_t>((seed + i * 7) % 251);
    }
    return result;
}

bool write_file(const std::string& path, std::span<const std::uint8_t> content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    out.close();
    return out.good();
}

}  // namespace memlens
