// The small running machines that the seeds of the replay and of the
// programs that replay start from, and the layouts they are saved in.
#pragma once

#include <memory>

#include "machine/replay_state.h"
#include "tests/builders/machine_records.h"

namespace memlens::fuzzing {

// Running machines (machine/testing/quiet_machine.h) that replay a frame
// with no KERNAL or BASIC: a raster interrupt through the RAM's $fffe that
// moves its own compare line and changes the border colour and $d011 each
// time; the display on over a text screen, its characters at $1000 (the
// character ROM in banks 0 and 2), with all eight sprites shown, some
// expanded and multicolour, while the CPU changes the background.
std::unique_ptr<replay_state> raster_split_machine();
std::unique_ptr<replay_state> sprites_on_text_machine();
// A multicolour bitmap whose screen and y-scroll a loop sets from the
// raster line again and again: screen (line % 8) and a bad line on most
// lines, as an FLI picture has them, so that the rip looks for FLI
// pictures, their near misses and the regions of a frame.
std::unique_ptr<replay_state> fli_loop_machine();

// Filler ROMs for a machine whose snapshot is to hold its C64ROM record.
void give_patterned_roms(replay_state& state);

// The layouts that replay_state_file writes: x64 of VICE 2.x, x64sc of VICE
// 3.x before the VIC-IISC record, and today's trunk.
extern const machine_file_kinds x64_machine_kinds;
extern const machine_file_kinds x64sc_machine_kinds;
extern const machine_file_kinds trunk_machine_kinds;

}  // namespace memlens::fuzzing
