#include "rip/testing/rip_fixtures.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "machine/testing/quiet_machine.h"
#include "tests/builders/machine_records.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"

namespace memlens::testing {

namespace {

child_setup program_child(const std::string& executable, const std::vector<std::string>& arguments,
                          const std::string& working_directory) {
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    child_setup setup;
    setup.executable = executable;
    setup.arguments = arguments;
    setup.working_directory = working_directory;
    return setup;
}

captured_run run_program(const std::string& executable, const std::vector<std::string>& arguments,
                         const std::string& working_directory) {
    return run_capturing(program_child(executable, arguments, working_directory));
}

void collect_files(const std::string& root, const std::string& below, std::vector<std::string>& found) {
    for (const std::string& name : folder_entries(below.empty() ? root : root + "/" + below)) {
        const std::string relative = below.empty() ? name : below + "/" + name;
        struct stat status {};
        if (::lstat((root + "/" + relative).c_str(), &status) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            collect_files(root, relative, found);
        } else {
            found.push_back(relative);
        }
    }
}

}  // namespace

c64_pieces machine_pieces(const machine_case& machine) {
    c64_pieces pieces;
    pieces.ram = pattern(65536, machine.seed);
    // Screen codes and colours vary over the screen, with ties and repeats,
    // so that the character set sheet's choice of colours shows.
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>((i * 5 + i / 40) & 0xff);
    }
    pieces.port_a = machine.port_a;
    pieces.port_a_direction = machine.port_a_direction;
    pieces.character_rom = test_rom();
    auto& registers = pieces.vic_registers;
    for (std::size_t n = 0; n < 8; ++n) {
        registers[2 * n] = static_cast<std::uint8_t>(30 + 33 * n);
        registers[2 * n + 1] = static_cast<std::uint8_t>(60 + 17 * n);
    }
    registers[0x10] = 0x81;
    registers[0x11] = machine.control_1;
    registers[0x15] = machine.enabled_sprites;
    registers[0x16] = machine.control_2;
    registers[0x17] = 0x24;
    registers[0x18] = machine.d018;
    registers[0x1b] = 0x42;
    registers[0x1c] = 0x63;
    registers[0x1d] = 0x18;
    for (std::size_t i = 0x20; i < 0x2f; ++i) {
        // The high nibbles are set as the chip's open bus reads them; only
        // the low four bits are colours.
        registers[i] = static_cast<std::uint8_t>(0xf0 | ((i * 7 + machine.seed) & 0x0f));
    }
    return pieces;
}

bytes snapshot_file(const c64_pieces& pieces, snapshot_layout layout, bool with_roms) {
    vice_header_fields header;
    switch (layout) {
    case snapshot_layout::x64_classic:
        header = classic_x64_header();
        return vice_snapshot_file(pieces, header, x64_vicii_1_1, 0, 2, with_roms);
    case snapshot_layout::x64sc_3_3:
        header.format_major = 1;
        header.format_minor = 1;
        header.machine = "C64SC";
        header.version = vice_version_fields{3, 3, 0, 37152};
        return vice_snapshot_file(pieces, header, x64sc_vicii_1_1, 1, 2, with_roms);
    case snapshot_layout::x64sc_today:
        header.format_major = 2;
        header.format_minor = 0;
        header.machine = "C64SC";
        header.version = vice_version_fields{3, 10, 0, 46128};
        return vice_snapshot_file(pieces, header, x64sc_viciisc_1_4, 1, 5, with_roms);
    }
    return {};
}

reference::rip_header header_of(snapshot_layout layout) {
    switch (layout) {
    case snapshot_layout::x64_classic:
        return {.machine = "C64", .format = "1.1", .vice_version = std::nullopt, .chip = std::nullopt};
    case snapshot_layout::x64sc_3_3:
        return {.machine = "C64SC", .format = "1.1", .vice_version = "3.3.0 r37152", .chip = "6569"};
    case snapshot_layout::x64sc_today:
        return {.machine = "C64SC", .format = "2.0", .vice_version = "3.10.0 r46128", .chip = "6569"};
    }
    return {};
}

reference::rip_machine machine_view(const c64_pieces& pieces, const bytes* rom) {
    reference::rip_machine view;
    view.ram = pieces.ram;
    view.vic_registers = pieces.vic_registers;
    view.color_ram = pieces.color_ram;
    view.port_a = pieces.port_a;
    view.port_a_direction = pieces.port_a_direction;
    if (rom != nullptr) {
        view.rom = *rom;
    }
    return view;
}

bytes test_rom() {
    return pattern(4096, 77);
}

captured_run run_rip(const std::vector<std::string>& arguments, const std::string& working_directory) {
    return run_program(MEMLENS_RIP_EXECUTABLE, arguments, working_directory);
}

captured_run run_memlens_convert(const std::vector<std::string>& arguments) {
    return run_program(MEMLENS_CONVERT_EXECUTABLE, arguments, {});
}

captured_run run_memlens_at(const std::vector<std::string>& arguments, const std::string& working_directory) {
    return run_program(MEMLENS_EXECUTABLE, arguments, working_directory);
}

captured_run run_memlens_png(const std::vector<std::string>& arguments) {
    return run_program(MEMLENS_PNG_EXECUTABLE, arguments, {});
}

child_setup rip_child(const std::vector<std::string>& arguments, const std::string& working_directory) {
    return program_child(MEMLENS_RIP_EXECUTABLE, arguments, working_directory);
}

std::string rip_executable() {
    return MEMLENS_RIP_EXECUTABLE;
}

bool system_has_character_rom() {
    for (const char* folder :
         {"/usr/share/vice/C64", "/usr/lib/vice/C64", "/usr/local/share/vice/C64", "/usr/local/lib/vice/C64"}) {
        for (const char* name : {"chargen", "chargen-901225-01.bin"}) {
            if (::access((std::string(folder) + "/" + name).c_str(), R_OK) == 0) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(path.c_str());
    if (listing == nullptr) {
        return names;
    }
    for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> files_below(const std::string& path) {
    std::vector<std::string> found;
    collect_files(path, "", found);
    std::sort(found.begin(), found.end());
    return found;
}

quiet_snapshots put_quiet_snapshots(const std::string& folder) {
    const quiet_snapshots paths{.first = folder + "/first.vsf", .second = folder + "/second.vsf"};
    put_file(paths.first, replay_state_file(*quiet_machine(), x64sc_3_6_kinds));
    put_file(paths.second, replay_state_file(*quiet_machine(100, 3), x64sc_3_6_kinds));
    return paths;
}

bool has_temporary(const std::string& output) {
    for (const std::string& path : files_below(output)) {
        if (path.find(".memlens-rip-") != std::string::npos) {
            return true;
        }
    }
    for (const std::string& name : folder_entries(output)) {
        if (name.starts_with(".memlens-rip-")) {
            return true;
        }
    }
    return false;
}

}  // namespace memlens::testing
