// Writes the fuzzer's seed corpus into the directory named by its argument:
// every way the header is rejected or cut, each kind of module record, the
// odd record sizes, truncations of a complete snapshot, complete snapshots
// that reach each of the image writers, and the command lines and names
// around a run: other argument counts, missing, unreadable and overlong
// names, names at the console's 255-character limit, and old output files.
// Each seed is the harness's control bytes followed by a snapshot file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tests/builders/snapshot_bytes.h"

namespace memlens {
namespace {

using fuzzing::argument_form;
using fuzzing::run_shape;

struct seed {
    // By default two arguments, both short names in the harness's directory.
    seed(std::string seed_name, bytes seed_content, run_shape seed_shape = {})
        : name(std::move(seed_name)), content(std::move(seed_content)), shape(seed_shape) {}

    std::string name;
    bytes content;
    run_shape shape;
};

// The first `length` bytes of `content`: the file as if it ended there.
bytes cut_after(std::span<const std::uint8_t> content, std::size_t length) {
    const auto kept = content.first(length);
    return bytes(kept.begin(), kept.end());
}

bytes header_with(const header_fields& fields) {
    snapshot_bytes snapshot;
    snapshot.header(fields);
    return snapshot.data();
}

// An accepted header with the version block, then `records`: the scan
// starts at offset 58 however few bytes follow.
bytes header_then(std::span<const std::uint8_t> records) {
    header_fields versioned;
    versioned.has_version_block = true;
    snapshot_bytes snapshot;
    snapshot.header(versioned);
    snapshot.append(records);
    return snapshot.data();
}

void add_header_seeds(std::vector<seed>& seeds) {
    const bytes keyboard = snapshot_bytes().other_module("KEYBOARD", 20).data();

    const std::vector<std::pair<std::string, header_fields>> rejected = {
        {"reject-magic-case", header_with_magic(std::string("VICE snapshot File\x1a", 19))},
        {"reject-magic-last-byte", header_with_magic(std::string("VICE Snapshot File\x1b", 19))},
        {"reject-magic-nul", header_with_magic(std::string("VICE Snap\0hot File\x1a", 19))},
        {"reject-version-1.0", header_with_version(1, 0)},
        {"reject-version-0.1", header_with_version(0, 1)},
        {"reject-version-2.1", header_with_version(2, 1)},
        {"reject-version-1.2", header_with_version(1, 2)},
        {"reject-version-255.0", header_with_version(255, 0)},
        {"reject-machine-lower-case", header_with_machine("c64")},
        {"reject-machine-c128", header_with_machine("C128")},
        {"reject-machine-no-nul", header_with_machine("C64C64C64C64C64C")},
    };
    for (const auto& [name, fields] : rejected) {
        bytes content = header_with(fields);
        content.insert(content.end(), keyboard.begin(), keyboard.end());
        seeds.push_back({name, content});
    }

    header_fields machine_then_junk;
    machine_then_junk.machine = std::string("C64\0junk", 8);
    bytes junk_behind_name = header_with(machine_then_junk);
    junk_behind_name.insert(junk_behind_name.end(), keyboard.begin(), keyboard.end());
    seeds.push_back({"accept-machine-nul-then-junk", junk_behind_name});

    header_fields versioned;
    versioned.has_version_block = true;
    bytes with_block = header_with(versioned);
    seeds.push_back({"accept-version-block-nothing-behind", with_block});
    with_block.insert(with_block.end(), keyboard.begin(), keyboard.end());
    seeds.push_back({"accept-version-block-one-record", with_block});
    // Without the block, the 13 bytes behind the header that are not its
    // marker are the start of the first record.
    bytes without_block = header_with({});
    without_block.insert(without_block.end(), keyboard.begin(), keyboard.end());
    seeds.push_back({"accept-no-version-block-one-record", without_block});

    bytes marker_cut = header_with({});
    marker_cut.insert(marker_cut.end(), {'V', 'I', 'C', 'E', ' ', 'V', 'e', 'r', 's', 'i', 'o', 'n', 0x1a, 1});
    seeds.push_back({"accept-version-block-cut", marker_cut});

    // Every place at which a header can end: inside each of the five reads
    // and right behind each of them.
    const bytes full = header_with(versioned);
    constexpr std::array<std::size_t, 14> header_cuts = {0, 1, 10, 18, 19, 20, 21, 30, 36, 37, 45, 49, 50, 57};
    for (const std::size_t length : header_cuts) {
        seeds.push_back({"header-cut-" + std::to_string(length), cut_after(full, length)});
    }
}

void add_module_seeds(std::vector<seed>& seeds) {
    const std::array<std::uint8_t, 48> registers{};
    const std::array<std::uint8_t, 1000> color_ram{};
    const std::array<std::uint8_t, 15> cia2{};

    seeds.push_back({"module-c64mem-cut-1026",
                     header_then(snapshot_bytes().module_declaring("C64MEM", 65565, pattern(1004, 1)).data())});
    seeds.push_back(
        {"module-c64mem-version-9.9", header_then(snapshot_bytes().module("C64MEM", pattern(200, 2), 9, 9).data())});
    seeds.push_back({"module-vicii-complete", header_then(snapshot_bytes().vicii(registers, color_ram).data())});
    seeds.push_back(
        {"module-vicii-declares-200",
         header_then(
             snapshot_bytes().module_declaring("VIC-II", 200, pattern(178, 3)).other_module("KEYBOARD", 1200).data())});
    seeds.push_back({"module-vicii-cut-500",
                     header_then(snapshot_bytes().module_declaring("VIC-II", 1251, pattern(478, 4)).data())});
    seeds.push_back({"module-cia2-complete", header_then(snapshot_bytes().cia2(cia2).data())});
    seeds.push_back({"module-cia2-header-only",
                     header_then(snapshot_bytes().module("CIA2", {}).other_module("KEYBOARD", 30).data())});
    seeds.push_back({"module-other", header_then(snapshot_bytes().other_module("MAINCPU", 47).data())});
    seeds.push_back({"module-lower-case-name", header_then(snapshot_bytes().module("c64mem", pattern(40, 5)).data())});
    std::array<std::uint8_t, 16> name_without_nul{};
    name_without_nul.fill('M');
    seeds.push_back({"module-name-without-nul",
                     header_then(snapshot_bytes().module_named_by_field(name_without_nul, 30, pattern(8, 6)).data())});
    seeds.push_back(
        {"module-two-cia2", header_then(snapshot_bytes().cia2(cia2).module("CIA2", pattern(15, 7)).data())});

    // Sizes that do not move the scan to a record boundary: 0, each size
    // inside the record's own header, and the largest.
    for (std::uint32_t size = 0; size <= 21; ++size) {
        seeds.push_back(
            {"module-size-" + std::to_string(size),
             header_then(
                 snapshot_bytes().module_declaring("CIA2", size, pattern(15, 8)).other_module("KEYBOARD", 10).data())});
    }
    seeds.push_back({"module-size-ffffffff",
                     header_then(snapshot_bytes().module_declaring("C64MEM", 0xffffffff, pattern(100, 9)).data())});

    // A record whose header the end of the file cuts short.
    const bytes record = snapshot_bytes().other_module("KEYBOARD", 10).data();
    constexpr std::array<std::size_t, 5> record_header_cuts = {1, 16, 17, 18, 21};
    for (const std::size_t length : record_header_cuts) {
        seeds.push_back({"module-header-cut-" + std::to_string(length), header_then(cut_after(record, length))});
    }
}

// A machine whose registers pick one image writer.
struct writer_case {
    const char* name;
    std::uint8_t dd00;
    std::uint8_t d011;
    std::uint8_t d016;
    std::uint8_t d018;
};

constexpr std::array<writer_case, 10> writer_cases = {{
    {"koala", 0x96, 0x3b, 0xd8, 0x18},                  // bank $4000, bitmap $6000
    {"hires", 0x96, 0x3b, 0xc8, 0x18},                  // the same without multicolour
    {"petscii-rom-font", 0x97, 0x1b, 0xc8, 0x15},       // bank $0000, font $1000
    {"petscii-ram-font", 0x96, 0x1b, 0xc8, 0x14},       // bank $4000, font $5000
    {"petscii-top-of-ram", 0x94, 0x1b, 0xc8, 0xfe},     // bank $c000, screen $fc00, font $f800
    {"petscii-rom-font-1800", 0x97, 0x1b, 0xd8, 0x17},  // bank $0000, font $1800, multicolour bit
    {"petscii-rom-font-9000", 0x95, 0x1b, 0xc8, 0x14},  // bank $8000, font $9000
    {"petscii-rom-font-9800", 0x95, 0x1b, 0xc8, 0x16},  // bank $8000, font $9800
    {"petscii-ram-font-d000", 0x94, 0x1b, 0xc8, 0x14},  // bank $c000, font $d000
    {"koala-top-of-ram", 0x94, 0x7b, 0xd8, 0xf8},       // bank $c000, bitmap $e000, screen $fc00
}};

c64_machine machine_for(const writer_case& row) {
    c64_machine machine;
    machine.ram = pattern(65536, 11);
    machine.cia2_registers[0] = row.dd00;
    machine.vic(0xd011) = row.d011;
    machine.vic(0xd016) = row.d016;
    machine.vic(0xd018) = row.d018;
    machine.vic(0xd020) = 0xfe;
    machine.vic(0xd021) = 0x06;
    for (std::size_t i = 0; i < machine.color_ram.size(); ++i) {
        machine.color_ram[i] = static_cast<std::uint8_t>(i);
    }
    return machine;
}

void add_complete_seeds(std::vector<seed>& seeds) {
    for (const writer_case& row : writer_cases) {
        const c64_machine machine = machine_for(row);
        seeds.push_back({std::string("complete-") + row.name, snapshot_bytes().machine(machine).data()});
        // The same registers without the 64 KiB of RAM: small inputs that
        // still reach the writer.
        seeds.push_back(
            {std::string("registers-only-") + row.name, header_then(snapshot_bytes()
                                                                        .cia2(machine.cia2_registers)
                                                                        .vicii(machine.vic_registers, machine.color_ram)
                                                                        .data())});
    }
    header_fields versioned;
    versioned.has_version_block = true;
    seeds.push_back(
        {"complete-koala-version-block", snapshot_bytes().machine(machine_for(writer_cases[0]), versioned).data()});

    // Truncations of a complete snapshot: in the first record, in C64MEM's
    // header and RAM, in CIA2, before, in and behind VIC-II's colour RAM, in
    // the last record's header, and one byte short of the end.
    const bytes full = snapshot_bytes().machine(machine_for(writer_cases[0])).data();
    constexpr std::array<std::size_t, 10> snapshot_cuts = {60,    120,   130,   1000,  40000,
                                                           65680, 65800, 66000, 66900, 67000};
    for (const std::size_t length : snapshot_cuts) {
        seeds.push_back({"truncated-" + std::to_string(length), cut_after(full, length)});
    }
    seeds.push_back({"truncated-last-byte", cut_after(full, full.size() - 1)});
}

run_shape with_arguments(argument_form form) {
    run_shape shape;
    shape.arguments = form;
    return shape;
}

// Name lengths behind the harness's directory for a directory of 28
// characters ("/dev/shm/memlens-fuzz-" and six more), where a name of
// 29 + n characters has n behind the slash.
constexpr std::size_t private_directory_length = 28;

constexpr std::size_t behind_directory(std::size_t name_length) {
    return name_length - private_directory_length - 1;
}

run_shape with_name_lengths(std::size_t input_length, std::size_t output_length) {
    run_shape shape;
    shape.input_length_code = fuzzing::length_code_for(input_length);
    shape.output_length_code = fuzzing::length_code_for(output_length);
    return shape;
}

void add_command_line_seeds(std::vector<seed>& seeds) {
    const bytes koala = snapshot_bytes().machine(machine_for(writer_cases[0])).data();
    const bytes petscii = snapshot_bytes().machine(machine_for(writer_cases[3])).data();
    const bytes small = header_then(snapshot_bytes().other_module("KEYBOARD", 20).data());

    // Any argument count but two: the usage text, and no file opened.
    seeds.push_back({"arguments-none", small, with_arguments(argument_form::none)});
    seeds.push_back({"arguments-one", small, with_arguments(argument_form::one)});
    seeds.push_back({"arguments-three", small, with_arguments(argument_form::three)});
    seeds.push_back({"arguments-four", small, with_arguments(argument_form::four)});
    run_shape usage_with_stale_files = with_arguments(argument_form::three);
    usage_with_stale_files.has_stale_outputs = true;
    seeds.push_back({"arguments-three-stale-outputs", koala, usage_with_stale_files});

    // Input names that cannot be read as a snapshot.
    run_shape missing;
    missing.is_input_missing = true;
    seeds.push_back({"input-missing", koala, missing});
    run_shape too_long;
    too_long.is_input_leaf_too_long = true;
    seeds.push_back({"input-name-too-long", koala, too_long});
    run_shape directory;
    directory.input_length_code = fuzzing::length_code_for(0);
    seeds.push_back({"input-directory", koala, directory});

    // Names around the 255-character limit of the console texts: the
    // opening line of the snapshot is cut from an input name of 221
    // characters on, behind the closing quote from 222, and holds no part
    // of " for reading..." from 237; the koala, PETSCII and sprite set
    // openings reach the limit with base names of 215, 213 and 208. The
    // longest lengths are ones that the wide steps of the length codes give.
    constexpr std::array<std::size_t, 8> input_lengths = {220, 221, 222, 236, 237, 238, 300, 1011};
    for (const std::size_t length : input_lengths) {
        seeds.push_back({"input-name-" + std::to_string(length), koala,
                         with_name_lengths(behind_directory(length), behind_directory(40))});
    }
    constexpr std::array<std::size_t, 9> output_lengths = {207, 208, 209, 212, 213, 214, 215, 216, 603};
    for (const std::size_t length : output_lengths) {
        seeds.push_back({"output-name-" + std::to_string(length) + "-koala", koala,
                         with_name_lengths(behind_directory(40), behind_directory(length))});
        seeds.push_back({"output-name-" + std::to_string(length) + "-petscii", petscii,
                         with_name_lengths(behind_directory(40), behind_directory(length))});
    }
    seeds.push_back({"output-name-empty-leaf", koala, with_name_lengths(behind_directory(40), 0)});

    // A last part of the output base name of 241 to 246 characters: the
    // system takes file names of up to 255, so the image file is written
    // and the sprite set file refused, or both refused.
    for (std::size_t leaf = 241; leaf <= 246; ++leaf) {
        run_shape shape;
        shape.is_output_leaf_long = true;
        // The leaf is 236 plus the name length modulo 20.
        shape.output_length_code = fuzzing::length_code_for(20 + leaf - 236);
        seeds.push_back({"output-leaf-" + std::to_string(leaf) + "-koala", koala, shape});
        seeds.push_back({"output-leaf-" + std::to_string(leaf) + "-petscii", petscii, shape});
    }
    run_shape no_directory;
    no_directory.is_output_directory_missing = true;
    seeds.push_back({"output-directory-missing", koala, no_directory});

    // Old files under the output names, longer than what replaces them.
    for (const writer_case& row : writer_cases) {
        run_shape stale;
        stale.has_stale_outputs = true;
        seeds.push_back(
            {std::string("stale-outputs-") + row.name, snapshot_bytes().machine(machine_for(row)).data(), stale});
    }
}

}  // namespace
}  // namespace memlens

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    std::vector<memlens::seed> seeds;
    memlens::add_header_seeds(seeds);
    memlens::add_module_seeds(seeds);
    memlens::add_complete_seeds(seeds);
    memlens::add_command_line_seeds(seeds);
    for (const memlens::seed& each : seeds) {
        const std::string path = directory + "/" + each.name;
        const auto control = memlens::fuzzing::control_bytes(each.shape);
        memlens::bytes input(control.begin(), control.end());
        input.insert(input.end(), each.content.begin(), each.content.end());
        if (memlens::write_file(path, input) == false) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
