// The framing of every VICE snapshot: the file header with its optional
// version block, and the header of each module record. The reader checks a
// file against these, and the classic snapshot writer writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace memlens::vice_format {

// File header:
//   0    magic: "VICE Snapshot File" and 0x1A, 19 bytes
//   19   format version, major
//   20   format version, minor
//   21   machine name, 16 bytes, NUL-filled
//   37   version block, optional: "VICE Version" and 0x1A (13 bytes), VICE
//        major, minor, build, a 0, and the SVN revision (32 bits, little-endian)
//   37 or 58: the first module record
inline constexpr std::string_view snapshot_magic("VICE Snapshot File\x1a", 19);
inline constexpr std::string_view version_marker("VICE Version\x1a", 13);
inline constexpr std::size_t magic_size = 19;
inline constexpr std::size_t machine_name_size = 16;
inline constexpr std::size_t header_size = magic_size + 1 + 1 + machine_name_size;
inline constexpr std::size_t version_marker_size = 13;
inline constexpr std::size_t version_block_size = version_marker_size + 1 + 1 + 1 + 1 + 4;
static_assert(snapshot_magic.size() == magic_size);
static_assert(version_marker.size() == version_marker_size);
static_assert(header_size == 37);
static_assert(header_size + version_block_size == 58);

// Whether a file whose first bytes are `head` begins as a VICE snapshot:
// what a program that would replace it checks.
inline bool begins_with_magic(std::span<const std::uint8_t> head) {
    return head.size() >= magic_size &&
           std::string_view(reinterpret_cast<const char*>(head.data()), magic_size) == snapshot_magic;
}

// Module record header:
//   0    name, 16 bytes, NUL-filled
//   16   version, major
//   17   version, minor
//   18   size of the whole record, this header included (32 bits, little-endian)
//   22   payload
inline constexpr std::size_t record_name_size = 16;
inline constexpr std::size_t record_header_size = record_name_size + 1 + 1 + 4;
static_assert(record_header_size == 22);

// A version as the format gives it, a format's or a record's: "1.1", "2.0".
inline std::string version_text(std::uint8_t major, std::uint8_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace memlens::vice_format
