// Writes the benchmark's three snapshots into a directory and prints, for
// each, its file name and the number of records a walk of it reads:
//
//   typical.vsf  about 100 KB in 30 records, as the emulator leaves a C64
//                with one disk drive
//   walk.vsf     the typical header, then small records, RECORDS in all
//   sparse.vsf   8 GiB, nearly all of it a hole, walked in 32 records
//
// and, without a line of their own, the inputs of the companions:
//
//   picture.vsf  the demo machine (rainbow rings), whose Koala file memlens
//                writes for memlens-png
//   modern.vsf   the demo machine as x64sc of VICE 3.8 saves it (format
//                2.0, machine C64SC, VIC-II 1.3 in x64sc's layout, the
//                ROMs), about 210 KB, for memlens-convert
//   replay.vsf   a running machine for memlens-png --replay: a text screen
//                with eight sprites on, and a raster interrupt that splits
//                the border and background twice a frame
//
// Usage: make_snapshots DIRECTORY RECORDS
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "machine/testing/quiet_machine.h"
#include "tests/builders/demo_picture.h"
#include "tests/builders/machine_records.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

namespace {

constexpr std::uint64_t captured_record_count = 3;
constexpr std::uint64_t sparse_file_size = std::uint64_t{8} << 30;
// A record's size field is 32 bits wide.
constexpr std::uint64_t largest_record = 0xffffffff;

// The records of a C64 snapshot with one drive that memlens passes over,
// with their payload sizes: ROM images, chip states, drive RAM.
struct passed_record {
    std::string_view name;
    std::size_t payload_size;
};
constexpr std::array<passed_record, 27> passed_records{{
    {"MAINCPU", 47},     {"C64ROM", 20480},   {"CIA1", 45},           {"SID", 60},
    {"SIDEXTENDED", 30}, {"KEYBOARD", 96},    {"JOYSTICK", 20},       {"GLUE", 10},
    {"TAPE", 20},        {"DATASETTE", 40},   {"TAPEPORT", 10},       {"CARTRIDGE", 10},
    {"USERPORT", 10},    {"DRIVE", 100},      {"DRIVECPU0", 70},      {"VIA1D0", 45},
    {"VIA2D0", 45},      {"DRIVERAM0", 2048}, {"DRIVEROM1541", 8192}, {"FDC0", 40},
    {"GCRIMAGE0", 1000}, {"DRIVECPU1", 70},   {"VIA1D1", 45},         {"VIA2D1", 45},
    {"DRIVERAM1", 0},    {"IEC", 20},         {"PRINTER4", 10},
}};

// The walk's records: a name, a version and 10 bytes, 32 bytes in all.
constexpr std::size_t small_payload_size = 10;

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "make_snapshots: %s\n", message.c_str());
    std::exit(1);
}

// A multicolour bitmap in bank $4000 (screen $4400, bitmap $6000) with its
// eight sprites at $4800-$49ff, so that every run writes the Koala file and
// the sprite set.
memlens::c64_machine picture_machine() {
    memlens::c64_machine machine;
    const memlens::bytes ram = memlens::pattern(machine.ram.size(), 1);
    std::copy(ram.begin(), ram.end(), machine.ram.begin());
    const memlens::bytes colors = memlens::pattern(machine.color_ram.size(), 5);
    std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
    machine.cia2_registers[0] = 0x96;  // bank bits 2: $4000
    machine.vic(0xd011) = 0x3b;        // bitmap mode
    machine.vic(0xd016) = 0xd8;        // multicolour
    machine.vic(0xd018) = 0x18;        // screen +$0400, bitmap +$2000
    machine.vic(0xd015) = 0xff;
    machine.vic(0xd020) = 0x0e;
    machine.vic(0xd021) = 0x06;
    for (unsigned i = 0; i < 8; ++i) {
        machine.ram[0x4400 + 0x3f8 + i] = static_cast<std::uint8_t>(0x20 + i);
    }
    return machine;
}

void add_captured(memlens::snapshot_bytes& snapshot) {
    const memlens::c64_machine machine = picture_machine();
    snapshot.c64mem(machine.ram).cia2(machine.cia2_registers).vicii(machine.vic_registers, machine.color_ram);
}

void add_passed(memlens::snapshot_bytes& snapshot, std::span<const passed_record> records) {
    for (const passed_record& record : records) {
        snapshot.other_module(record.name, record.payload_size);
    }
}

memlens::snapshot_bytes with_header() {
    memlens::header_fields fields;
    fields.has_version_block = true;
    memlens::snapshot_bytes snapshot;
    snapshot.header(fields);
    return snapshot;
}

void write_whole(const std::string& path, const memlens::snapshot_bytes& snapshot) {
    if (memlens::write_file(path, snapshot.data()) == false) {
        stop("cannot write " + path);
    }
}

// The emulator's order: CPU and memory first, then the chips, then the drive.
std::uint64_t write_typical(const std::string& path) {
    memlens::snapshot_bytes snapshot = with_header();
    add_passed(snapshot, std::span(passed_records).first(2));
    add_captured(snapshot);
    add_passed(snapshot, std::span(passed_records).subspan(2));
    write_whole(path, snapshot);
    return passed_records.size() + captured_record_count;
}

// The captured records come last, so that the picture is right only when
// the walk reached the end.
std::uint64_t write_walk(const std::string& path, std::uint64_t records) {
    memlens::snapshot_bytes snapshot = with_header();
    for (std::uint64_t i = captured_record_count; i < records; ++i) {
        snapshot.other_module("KEYBOARD", small_payload_size);
    }
    add_captured(snapshot);
    write_whole(path, snapshot);
    return records;
}

// head | span record | hole | span record | hole | captured records, each
// record starting where the one before it says it ends. Writing behind the
// end of the file leaves a hole that takes no disk space.
std::uint64_t write_sparse(const std::string& path) {
    memlens::snapshot_bytes head = with_header();
    add_passed(head, passed_records);
    memlens::snapshot_bytes tail;
    add_captured(tail);

    const std::uint64_t first_span_at = head.size();
    const std::uint64_t tail_at = sparse_file_size - tail.size();
    const std::uint64_t second_span_at = first_span_at + (tail_at - first_span_at) / 2;
    const std::uint64_t first_span_size = second_span_at - first_span_at;
    const std::uint64_t second_span_size = tail_at - second_span_at;
    if (second_span_size > largest_record) {
        stop("two records cannot span " + std::to_string(sparse_file_size) + " bytes");
    }

    memlens::snapshot_bytes first_span;
    first_span.module_declaring("BLOB", static_cast<std::uint32_t>(first_span_size), {});
    memlens::snapshot_bytes second_span;
    second_span.module_declaring("BLOB", static_cast<std::uint32_t>(second_span_size), {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto put_at = [&out](std::uint64_t offset, const memlens::snapshot_bytes& part) {
        out.seekp(static_cast<std::streamoff>(offset));
        out.write(reinterpret_cast<const char*>(part.data().data()), static_cast<std::streamsize>(part.size()));
    };
    put_at(0, head);
    put_at(first_span_at, first_span);
    put_at(second_span_at, second_span);
    put_at(tail_at, tail);
    out.close();
    if (out.good() == false) {
        stop("cannot write " + path);
    }
    return passed_records.size() + 2 + captured_record_count;
}

void write_picture(const std::string& path) {
    memlens::header_fields fields;
    fields.has_version_block = true;
    memlens::snapshot_bytes snapshot;
    snapshot.machine(memlens::demo_machine(), fields);
    write_whole(path, snapshot);
}

void write_modern(const std::string& path) {
    const memlens::c64_machine machine = memlens::demo_machine();
    memlens::c64_pieces pieces;
    std::copy(machine.ram.begin(), machine.ram.end(), pieces.ram.begin());
    std::copy(machine.vic_registers.begin(), machine.vic_registers.end(), pieces.vic_registers.begin());
    std::copy(machine.color_ram.begin(), machine.color_ram.end(), pieces.color_ram.begin());
    pieces.port_a = machine.cia2_registers[0];
    pieces.port_a_direction = machine.cia2_registers[2];
    const memlens::vice_header_fields header{.version =
                                                 memlens::vice_version_fields{.major = 3, .minor = 8, .build = 0}};
    const memlens::bytes file = memlens::vice_snapshot_file(pieces, header, memlens::x64sc_vicii_1_3, 1, 5, true);
    if (memlens::write_file(path, file) == false) {
        stop("cannot write " + path);
    }
}

// Its frame takes what a game's takes of the CPU: bad lines, eight sprites'
// DMA and an interrupt handler twice a frame; the KERNAL stays banked out,
// since no ROM is shipped.
void write_replay(const std::string& path) {
    // LDA $d012; EOR #100 ^ 200; STA $d012; LDA $d020; EOR #$0c; STA $d020;
    // STA $d021; LDA #$01; STA $d019; RTI
    auto state = memlens::testing::raster_interrupt_machine(
        100, {0xad, 0x12, 0xd0, 0x49, 0xac, 0x8d, 0x12, 0xd0, 0xad, 0x20, 0xd0, 0x49, 0x0c,
              0x8d, 0x20, 0xd0, 0x8d, 0x21, 0xd0, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
    auto& registers = state->vic.registers;
    registers[0x11] = 0x1b;
    registers[0x18] = 0x18;
    registers[0x15] = 0xff;
    for (std::size_t n = 0; n < 8; ++n) {
        registers[2 * n] = static_cast<std::uint8_t>(40 + 30 * n);
        registers[2 * n + 1] = static_cast<std::uint8_t>(60 + 20 * n);
        registers[0x27 + n] = static_cast<std::uint8_t>(n + 1);
        state->ram[0x07f8 + n] = static_cast<std::uint8_t>(0xc0 + n);
    }
    for (std::size_t i = 0; i < 1000; ++i) {
        state->ram[0x0400 + i] = static_cast<std::uint8_t>(i * 7);
        state->vic.color_ram[i] = static_cast<std::uint8_t>(i % 16);
    }
    for (std::size_t i = 0; i < 0x2000; ++i) {
        state->ram[0x2000 + i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
    }
    const memlens::machine_file_kinds kinds{.header = memlens::vice_header_fields{},
                                            .cpu = memlens::x64sc_cpu_1_2,
                                            .memory_minor = 1,
                                            .cia = memlens::cia_2_2_qword,
                                            .vic = memlens::x64sc_vic_1_3};
    if (memlens::write_file(path, memlens::replay_state_file(*state, kinds)) == false) {
        stop("cannot write " + path);
    }
}

void print_written(const char* name, std::uint64_t records) {
    std::printf("%s %s\n", name, std::to_string(records).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        stop("usage: make_snapshots DIRECTORY RECORDS");
    }
    const std::string directory = argv[1];
    char* end = nullptr;
    const unsigned long long records = std::strtoull(argv[2], &end, 10);
    if (*end != '\0' || records < captured_record_count) {
        stop("RECORDS must be a number of at least 3");
    }
    print_written("typical.vsf", write_typical(directory + "/typical.vsf"));
    print_written("walk.vsf", write_walk(directory + "/walk.vsf", records));
    print_written("sparse.vsf", write_sparse(directory + "/sparse.vsf"));
    write_picture(directory + "/picture.vsf");
    write_modern(directory + "/modern.vsf");
    write_replay(directory + "/replay.vsf");
    return 0;
}
