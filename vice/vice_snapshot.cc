#include "vice/vice_snapshot.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "common/byte_fields.h"
#include "common/escaped_text.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "vice/vice_format.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

using vice_format::header_size;
using vice_format::machine_name_size;
using vice_format::magic_size;
using vice_format::record_header_size;
using vice_format::record_name_size;
using vice_format::snapshot_magic;
using vice_format::version_block_size;
using vice_format::version_marker;
using vice_format::version_marker_size;
using vice_format::version_text;

struct format_version {
    std::uint8_t major;
    std::uint8_t minor;
};
// 1.1 up to VICE 3.5, 2.0 from 3.6; both frame their records alike.
constexpr std::array<format_version, 2> known_formats = {{{1, 1}, {2, 0}}};

constexpr std::array<std::string_view, 2> c64_machines = {"C64", "C64SC"};

bool is_c64_machine(std::string_view machine) {
    return std::find(c64_machines.begin(), c64_machines.end(), machine) != c64_machines.end();
}

std::string quoted(std::string_view text) {
    // Appended rather than `"\"" + printable_ascii(text)`: GCC 12's optimiser
    // warns (-Wrestrict) about the insert at the front that the operator
    // inlines.
    std::string text_in_quotes = "\"";
    text_in_quotes += printable_ascii(text);
    text_in_quotes += '"';
    return text_in_quotes;
}

[[noreturn]] void refuse_other_machine(const std::string& path, std::string_view machine) {
    throw other_machine_refusal(path, "machine " + quoted(machine) + " is not a C64");
}

}  // namespace

std::string vice_version_text(const vice_version& version) {
    return version_text(version.major, version.minor) + "." + std::to_string(version.build) + " r" +
           std::to_string(version.revision);
}

snapshot_header read_snapshot_header(const regular_file& file) {
    std::array<std::uint8_t, magic_size> magic{};
    if (file.holds(0, magic.size()) == false) {
        refuse(file.path(), "not a VICE snapshot");
    }
    file.read_at(0, magic);
    if (field_text(magic) != snapshot_magic) {
        refuse(file.path(), "not a VICE snapshot");
    }
    if (file.holds(0, header_size) == false) {
        refuse(file.path(), "the header is cut short by the end of the file");
    }
    std::array<std::uint8_t, header_size - magic_size> fields{};
    file.read_at(magic_size, fields);

    snapshot_header header;
    header.format_major = fields[0];
    header.format_minor = fields[1];
    header.machine = std::string(field_text(std::span(fields).subspan(2, machine_name_size)));
    bool is_known = false;
    for (const format_version& format : known_formats) {
        is_known = is_known || (format.major == header.format_major && format.minor == header.format_minor);
    }
    // A machine of VICE's that is no C64 may write a format of its own
    // (the PET's is 0.0): its name is the reason the user needs.
    if (is_known == false && is_c64_machine(header.machine) == false) {
        refuse_other_machine(file.path(), header.machine);
    }
    if (is_known == false) {
        refuse(file.path(), "snapshot format " + version_text(header.format_major, header.format_minor) +
                                " is not known (1.1 and 2.0 are)");
    }

    header.first_record = header_size;
    std::array<std::uint8_t, version_block_size> block{};
    if (file.holds(header_size, version_marker_size) == false) {
        return header;
    }
    file.read_at(header_size, std::span(block).first(version_marker_size));
    // Compared as bytes: the marker holds no NUL, so its text is all 13.
    if (field_text(std::span(block).first(version_marker_size)) != version_marker) {
        return header;
    }
    if (file.holds(header_size, version_block_size) == false) {
        refuse(file.path(), "the version block is cut short by the end of the file");
    }
    file.read_at(header_size, block);
    const std::span<const std::uint8_t> numbers = std::span(block).subspan(version_marker_size);
    header.version = vice_version{numbers[0], numbers[1], numbers[2], le32(numbers.subspan<4, 4>())};
    header.first_record = header_size + version_block_size;
    return header;
}

std::optional<record_header> record_walk::next() {
    if (position_ >= file_.size()) {
        return std::nullopt;
    }
    if (file_.holds(position_, record_header_size) == false) {
        refuse(file_.path(),
               "the record header at offset " + std::to_string(position_) + " is cut short by the end of the file");
    }
    std::array<std::uint8_t, record_header_size> fields{};
    file_.read_at(position_, fields);
    record_header record;
    record.name = std::string(field_text(std::span(fields).first<record_name_size>()));
    record.major = fields[record_name_size];
    record.minor = fields[record_name_size + 1];
    record.size = le32(std::span(fields).subspan<record_name_size + 2, 4>());
    record.offset = position_;
    if (record.size == 0) {
        position_ = file_.size();
        return std::nullopt;
    }
    // The messages are built only for a refusal: a long walk would spend
    // most of its time on them.
    const auto where = [&] {
        return "record " + quoted(record.name) + " at offset " + std::to_string(position_);
    };
    if (record.size < record_header_size) {
        refuse(file_.path(), where() + " declares " + std::to_string(record.size) + " bytes, fewer than its " +
                                 std::to_string(record_header_size) + "-byte header");
    }
    if (file_.holds(position_, record.size) == false) {
        refuse(file_.path(), where() + " declares " + std::to_string(record.size) + " bytes, but the file ends " +
                                 std::to_string(file_.size() - position_) + " bytes after its start");
    }
    // The size is at least the header's 22 bytes, so the walk moves
    // forward; it lies inside the file, so the sum cannot wrap.
    position_ += record.size;
    return record;
}

namespace {

struct located_record {
    record_header header;
    const record_layout* layout = nullptr;
};

// One slot for each record_role the pictures read (all but the CPU's).
constexpr std::size_t role_count = 4;

std::size_t role_index(record_role role) {
    assert(static_cast<std::size_t>(role) < role_count);
    return static_cast<std::size_t>(role);
}

// Why `record` cannot be read at a layout of `machine`, or empty when it can
// (and then `layout` names the row).
std::string layout_problem(std::string_view machine, const record_header& record, const record_layout*& layout) {
    layout = find_layout(machine, record.name, record.major, record.minor);
    if (layout == nullptr) {
        return unknown_layout_text(record, machine);
    }
    const std::uint64_t needed = record_header_size + payload_needed(*layout);
    if (record.size < needed) {
        return too_short_text(record, layout->layout, needed);
    }
    return {};
}

void read_fields(const regular_file& file, const located_record& record, c64_snapshot& snapshot) {
    const std::uint64_t payload = record.header.offset + record_header_size;
    for (const field_place& place : record.layout->fields) {
        if (place.reader != field_reader::both) {
            continue;
        }
        const std::span<std::uint8_t> into = field_bytes(snapshot, place.what);
        assert(into.size() == place.size);
        // The record's size was checked against its layout and the file's
        // length, so the field lies inside the file.
        file.read_at(payload + place.payload_offset, into);
        for (std::uint8_t& byte : into) {
            byte = static_cast<std::uint8_t>(byte & place.kept_bits);
        }
    }
}

}  // namespace

c64_snapshot read_c64_snapshot(const std::string& path) {
    return read_c64_snapshot(regular_file(path, snapshot_image_limit));
}

c64_snapshot read_c64_snapshot(const regular_file& file) {
    const std::string& path = file.path();
    c64_snapshot snapshot;
    snapshot.header = read_snapshot_header(file);
    if (is_c64_machine(snapshot.header.machine) == false) {
        refuse_other_machine(file.path(), snapshot.header.machine);
    }

    std::array<std::optional<located_record>, role_count> found;
    record_walk records(file, snapshot.header.first_record);
    while (std::optional<record_header> record = records.next()) {
        const std::optional<record_role> role = role_of(record->name);
        // The CPU's and the SID engine's records are the replay's alone.
        if (role.has_value() == false || is_read_by_pictures(*role) == false) {
            continue;
        }
        located_record located{*record};
        const std::string problem = layout_problem(snapshot.header.machine, *record, located.layout);
        if (problem.empty() == false && *role != record_role::roms) {
            refuse(file.path(), problem);
        }
        // The last record of a role is the one read, even when only an
        // earlier one could have been.
        if (*role == record_role::roms) {
            snapshot.rom_not_read = problem;
        }
        found[role_index(*role)] = problem.empty() ? std::optional(located) : std::nullopt;
    }

    if (found[role_index(record_role::memory)].has_value() == false) {
        refuse(path, "no C64MEM record");
    }
    if (found[role_index(record_role::video)].has_value() == false) {
        refuse(file.path(), "no VIC-II or VIC-IISC record");
    }
    if (found[role_index(record_role::cia2)].has_value() == false) {
        refuse(file.path(), "no CIA2 record");
    }
    if (found[role_index(record_role::roms)].has_value()) {
        snapshot.character_rom.emplace();
        snapshot.kernal_and_basic_roms.emplace();
    }
    for (const std::optional<located_record>& record : found) {
        if (record.has_value()) {
            read_fields(file, *record, snapshot);
        }
    }
    const located_record& video = *found[role_index(record_role::video)];
    snapshot.vic_record = video.header;
    snapshot.vic_layout = video.layout->layout;
    if (snapshot.vic_layout == "x64sc") {
        snapshot.model = vic_model_of_byte(snapshot.chip_model);
        if (snapshot.model.has_value() == false) {
            snapshot.model_not_known = "the VIC-II model byte " + std::to_string(snapshot.chip_model) +
                                       " names no chip that VICE emulates: drawn as PAL";
        }
    }
    drawn_frame_reading drawn = read_drawn_frame(file, video.header, snapshot.vic_layout, standard_of(snapshot));
    snapshot.drawn_frame = std::move(drawn.frame);
    snapshot.no_drawn_frame = std::move(drawn.missing);
    return snapshot;
}

}  // namespace memlens
