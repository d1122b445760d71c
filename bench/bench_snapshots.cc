/*
 * Builds each snapshot from one synthetic C64 and writes it to a path, returning the file's size
 * and the number of records a walk of it meets. The typical file is put together in memory and
 * written whole, while the other two go out in pieces through a stream that writes at given
 * offsets. All three hold the same captured records, but their place differs: near the front,
 * right behind the header, or at the very end. The record counts returned are worked out from the
 * same constants that drive the writing, so a change to one must keep the other true.
 */
#include "bench/bench_snapshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "bench/work_dir.h"
#include "tools/snapshot_bytes.h"

namespace memlens::bench {

namespace {

// Name 16, major and minor version 1 each, size 4: 22 bytes in front of each payload.
constexpr std::uint64_t record_header_size = 16 + 1 + 1 + 4;

// The records of a C64 snapshot with one drive that memlens passes over,
// with their payload sizes: ROM images, chip states, drive RAM.
struct passed_record {
    std::string_view name;
    // Bytes behind the 22-byte record header, so CIA1 with 45 takes 67 in the file and DRIVERAM1
    // with 0 is a header alone.
    std::size_t payload_size;
};
constexpr passed_record passed_records[] = {
    {"MAINCPU", 47},   {"C64ROM", 20480},      {"CIA1", 45},      {"SID", 60},        {"SIDEXTENDED", 30},
    {"KEYBOARD", 96},  {"JOYSTICK", 20},       {"GLUE", 10},      {"TAPE", 20},       {"DATASETTE", 40},
    {"TAPEPORT", 10},  {"CARTRIDGE", 10},      {"USERPORT", 10},  {"DRIVE", 100},     {"DRIVECPU0", 70},
    {"VIA1D0", 45},    {"VIA2D0", 45},         {"DRIVERAM0", 2048}, {"DRIVEROM1541", 8192}, {"FDC0", 40},
    {"GCRIMAGE0", 1000}, {"DRIVECPU1", 70},    {"VIA1D1", 45},    {"VIA2D1", 45},     {"DRIVERAM1", 0},
    {"IEC", 20},       {"PRINTER4", 10},
};
constexpr std::uint64_t passed_record_count = std::size(passed_records);
// C64MEM, CIA2 and VIC-II, the records that add_captured appends.
constexpr std::uint64_t captured_record_count = 3;

// Small records for the long walks: a name, a version and 10 bytes.
constexpr std::size_t small_payload_size = 10;

// Multicolour bitmap in bank $4000: screen $4400, bitmap $6000, sprite
// pointers $20-$27 (sprites at $4800-$49ff).
c64_machine typical_machine() {
    c64_machine machine;
    const bytes ram = pattern(machine.ram.size(), 1);
    std::copy(ram.begin(), ram.end(), machine.ram.begin());
    const bytes colors = pattern(machine.color_ram.size(), 5);
    std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
    machine.cia2_registers[0] = 0x96;  // bank bits 2: $4000
    machine.vic(0xd011) = 0x3b;        // bitmap mode
    machine.vic(0xd016) = 0xd8;        // multicolour
    machine.vic(0xd018) = 0x18;        // screen +$0400, bitmap +$2000
    machine.vic(0xd015) = 0xff;
    machine.vic(0xd020) = 0x0e;
    machine.vic(0xd021) = 0x06;
    for (unsigned i = 0; i < 8; ++i) {
        // Written after the pattern has filled the RAM, which would otherwise overwrite the
        // pointers at $47f8-$47ff. A pointer counts 64-byte blocks from the bank's start: $4000 +
        // $20 * 64 = $4800.
        machine.ram[0x4400 + 0x3f8 + i] = static_cast<std::uint8_t>(0x20 + i);
    }
    return machine;
}

snapshot_bytes& add_captured(snapshot_bytes& snapshot, const c64_machine& machine) {
    return snapshot.c64mem(machine.ram).cia2(machine.cia2_registers).vicii(machine.vic_registers, machine.color_ram);
}

snapshot_bytes& add_passed(snapshot_bytes& snapshot, std::span<const passed_record> records) {
    for (const passed_record& record : records) {
        snapshot.other_module(record.name, record.payload_size);
    }
    return snapshot;
}

// The version block puts 21 bytes behind the 37-byte file header, so the first record starts at
// offset 58.
header_fields typical_header() {
    header_fields fields;
    fields.has_version_block = true;
    return fields;
}

// Owns one file descriptor; copying is deleted so that two objects never close the same one.
class output_stream {
public:
    explicit output_stream(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            fatal("cannot create " + path + ": " + std::strerror(errno));
        }
    }
    ~output_stream() { close(); }
    output_stream(const output_stream&) = delete;
    output_stream& operator=(const output_stream&) = delete;

    // pwrite may store only part of the data, so the loop goes on with the rest at the advanced
    // offset. An interrupted call is repeated; a result of 0 ends in the error too, since it would
    // otherwise loop forever.
    void write_at(std::span<const std::uint8_t> data, std::uint64_t offset) {
        while (data.empty() == false) {
            const ssize_t stored = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
            if (stored < 0 && errno == EINTR) {
                continue;
            }
            if (stored <= 0) {
                fatal("cannot write " + path_ + ": " + std::strerror(errno));
            }
            data = data.subspan(static_cast<std::size_t>(stored));
            offset += static_cast<std::uint64_t>(stored);
        }
    }

    void truncate(std::uint64_t size) {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            fatal("cannot size " + path_ + ": " + std::strerror(errno));
        }
    }

    // Setting fd_ to -1 lets the destructor run after an explicit close without closing a
    // descriptor number that may be in use again.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Only the header of a record that declares `size` bytes, the header's own 22 included. The
// payload is left to the caller, which lets a record span a hole.
std::array<std::uint8_t, record_header_size> record_header(std::string_view name, std::uint32_t size) {
    snapshot_bytes header;
    header.module_declaring(name, size, {});
    std::array<std::uint8_t, record_header_size> field{};
    std::copy_n(header.data().begin(), field.size(), field.begin());
    return field;
}

}  // namespace

snapshot_file write_typical_snapshot(const std::string& path) {
    const c64_machine machine = typical_machine();
    snapshot_bytes snapshot;
    snapshot.header(typical_header());
    // The emulator's order: CPU and memory first, then the chips, then the drive.
    add_passed(snapshot, std::span(passed_records).first(2));
    add_captured(snapshot, machine);
    // Goes on at index 2, behind MAINCPU and C64ROM, so that each of the 27 table entries is
    // written once.
    add_passed(snapshot, std::span(passed_records).subspan(2));
    if (write_file(path, snapshot.data()) == false) {
        fatal("cannot write " + path);
    }
    return {path, snapshot.size(), passed_record_count + captured_record_count};
}

snapshot_file write_many_records_snapshot(const std::string& path, std::uint64_t records) {
    const c64_machine machine = typical_machine();
    snapshot_bytes start;
    start.header(typical_header());
    add_captured(start, machine);
    output_stream file(path);
    std::uint64_t at = 0;
    file.write_at(start.data(), at);
    at += start.size();

    snapshot_bytes one;
    one.other_module("KEYBOARD", small_payload_size);
    // At 32 bytes a record a chunk is 1 MiB. For 100000 records, 99997 are small ones: three full
    // chunks and a last one of 1693 records.
    constexpr std::size_t records_per_chunk = 32768;
    bytes chunk;
    chunk.reserve(one.size() * records_per_chunk);
    std::uint64_t written = captured_record_count;
    while (written < records) {
        chunk.clear();
        while (written < records && chunk.size() < one.size() * records_per_chunk) {
            chunk.insert(chunk.end(), one.data().begin(), one.data().end());
            written += 1;
        }
        file.write_at(chunk, at);
        at += chunk.size();
        check_stop_request();
    }
    file.close();
    // Below 3 the loop writes nothing, but the captured records are in the file all the same.
    return {path, at, std::max(records, captured_record_count)};
}

snapshot_file write_sparse_snapshot(const std::string& path, std::uint64_t size) {
    const c64_machine machine = typical_machine();
    snapshot_bytes head;
    head.header(typical_header());
    add_passed(head, passed_records);
    snapshot_bytes tail;
    add_captured(tail, machine);

    // head | first span record | hole | second span record | hole | tail,
    // each record starting where the one before it says it ends.
    const std::uint64_t first_span_at = head.size();
    const std::uint64_t tail_at = size - tail.size();
    // An odd distance leaves its extra byte to the second span: 101 bytes split into 50 and 51.
    // The second is thus never the smaller, and checking it against the 32-bit limit covers both.
    const std::uint64_t second_span_at = first_span_at + (tail_at - first_span_at) / 2;
    const std::uint64_t first_span_size = second_span_at - first_span_at;
    const std::uint64_t second_span_size = tail_at - second_span_at;
    constexpr std::uint64_t largest_record = 0xffffffff;
    // The subtractions above are unsigned, and a size too small for head or tail is caught here,
    // also when tail_at has wrapped around. The shortest distance accepted, 45, gives spans of 22
    // and 23, so each header still fits inside its own record.
    if (tail_at <= first_span_at + 2 * record_header_size || second_span_size > largest_record) {
        fatal("a sparse snapshot must be larger than its records and at most 8 GiB");
    }

    output_stream file(path);
    // Sets the full length before any data is written; whatever the four writes below don't touch
    // stays a hole that reads as zeros.
    file.truncate(size);
    file.write_at(head.data(), 0);
    file.write_at(record_header("BLOB", static_cast<std::uint32_t>(first_span_size)), first_span_at);
    file.write_at(record_header("BLOB", static_cast<std::uint32_t>(second_span_size)), second_span_at);
    file.write_at(tail.data(), tail_at);
    file.close();
    return {path, size, passed_record_count + 2 + captured_record_count};
}

}  // namespace memlens::bench
