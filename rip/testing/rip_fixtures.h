// The machines and snapshot files the memlens-rip tests rip, built in code,
// the programs they run (memlens-rip, and memlens-convert, memlens and
// memlens-png to compare with), and the oracle's view of each machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"
#include "tests/reference/rip_reference.h"
#include "tests/support/captured_run.h"

namespace memlens::testing {

// A machine whose memories are patterned so that a byte taken from the
// wrong place shows: `control_1` and `control_2` set the mode, `d018` the
// blocks, `port_a` the bank; all eight sprites in use, some enabled, some
// multicolour, pointers spread over the bank.
struct machine_case {
    const char* name;
    std::uint8_t control_1 = 0x1b;
    std::uint8_t control_2 = 0x08;
    std::uint8_t d018 = 0x14;
    std::uint8_t port_a = 0x97;
    // A clear bit is an input, whose pin reads 1.
    std::uint8_t port_a_direction = 0x3f;
    std::uint8_t enabled_sprites = 0x5a;
    unsigned seed = 1;
};

c64_pieces machine_pieces(const machine_case& machine);

// How the snapshot file is written.
enum class snapshot_layout {
    x64_classic,  // format 1.1, machine C64, VIC-II 1.1, no version block
    x64sc_3_3,    // format 1.1, machine C64SC, VIC-II 1.1, VICE 3.3.0 r37152
    x64sc_today,  // format 2.0, machine C64SC, VIC-IISC 1.4, VICE 3.10.0 r46128
};

bytes snapshot_file(const c64_pieces& pieces, snapshot_layout layout, bool with_roms);

// What rip.json says of the header the layout writes.
reference::rip_header header_of(snapshot_layout layout);

// The oracle's view; `rom` is the ROM the rip had (the snapshot's own or
// the --chargen file), null for none. Both must outlive the view.
reference::rip_machine machine_view(const c64_pieces& pieces, const bytes* rom);

// A character ROM of pattern bytes, unlike any machine's RAM.
bytes test_rom();

// Two small running machines (quiet_machine, from line 0 and from line 100
// cycle 3) written as x64sc 3.6 snapshots first.vsf and second.vsf in
// `folder`; their paths.
struct quiet_snapshots {
    std::string first;
    std::string second;
};
quiet_snapshots put_quiet_snapshots(const std::string& folder);

// The built programs, run with HOME and XDG_DATA_HOME unset, so that no ROM
// of the user's counts.
captured_run run_rip(const std::vector<std::string>& arguments, const std::string& working_directory = {});
// memlens-rip as run_rip starts it, for a test to add limits or streams.
child_setup rip_child(const std::vector<std::string>& arguments, const std::string& working_directory = {});
captured_run run_memlens_convert(const std::vector<std::string>& arguments);
captured_run run_memlens_at(const std::vector<std::string>& arguments, const std::string& working_directory);
captured_run run_memlens_png(const std::vector<std::string>& arguments);
std::string rip_executable();

// Whether a VICE data folder of this machine holds a character ROM, which a
// run without one would find.
bool system_has_character_rom();

// The names in folder `path` (files and folders, not "." or ".."), sorted.
std::vector<std::string> folder_entries(const std::string& path);

// Whether a file or folder below `output` has the name of a temporary one
// (.memlens-rip-...).
bool has_temporary(const std::string& output);

// Every regular file below `path`, as its path below `path`, sorted.
std::vector<std::string> files_below(const std::string& path);

}  // namespace memlens::testing
