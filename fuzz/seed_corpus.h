// What the seed generators of the fuzzers share: a seed and the bytes that
// choose its run, the writing of a corpus, and the patterned C64 that the
// picture seeds vary.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

namespace memlens::fuzzing {

struct seed {
    std::string name;
    bytes content;
};

// The input of `choice`'s bytes, then `rest`.
seed with_choice(std::string name, std::initializer_list<std::uint8_t> choice, const bytes& rest);

// Writes each seed as the file of its name into the directory that the one
// argument names; the exit status of the generator `program`: 0, 1 when a
// file could not be written, 2 for another command line.
int write_seed_corpus(const char* program, int argc, char** argv, const std::vector<seed>& seeds);

struct patterned_machine {
    std::uint8_t control_1 = 0x1b;        // $d011
    std::uint8_t control_2 = 0x08;        // $d016
    std::uint8_t memory_pointers = 0x14;  // $d018
    std::uint8_t port_a = 0x97;           // CIA2 port A, DDRA $3f: the bank
    std::uint8_t sprites_on = 0xff;       // $d015
};

// A machine with patterned RAM, colour RAM and character ROM, the mode, the
// screen and font and the bank of `machine`, and the eight sprites spread
// over the window and its border (6 and 7 beyond X 255, the even ones
// multicolour), those of `sprites_on` shown; the colour registers
// patterned.
c64_pieces patterned_pieces(const patterned_machine& machine);

// A snapshot of x64 2.x of `pieces`: no ROMs, VIC-II 1.1.
bytes x64_snapshot(const c64_pieces& pieces);

}  // namespace memlens::fuzzing
