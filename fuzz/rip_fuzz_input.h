// How a memlens-rip fuzz input is read: its first two bytes choose the
// run's options and what stands in the output folder before it, the rest is
// the snapshot file. The seed generator writes inputs of this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/palette_option.h"

namespace memlens::rip_fuzz {

constexpr std::size_t choice_size = 2;

// The first byte.
constexpr std::uint8_t chargen_bit = 0x01;       // --chargen with the first 4096 bytes of the rest
constexpr std::uint8_t two_jobs_bit = 0x02;      // -j 2 and the snapshot given twice, else -j 1
constexpr std::uint8_t folder_input_bit = 0x04;  // the snapshot's folder given, not the file
constexpr std::uint8_t earlier_rip_bit = 0x08;   // an earlier rip's folder of the name stands there
constexpr std::uint8_t users_folder_bit = 0x10;  // a folder of the user's of the name stands there
constexpr std::uint8_t quiet_bit = 0x20;         // -q

// The second byte: the palette in bits 0-1 (fuzzing::palette_mask), and
constexpr std::uint8_t no_replay_bit = 0x04;  // --no-replay
// --frames 3 (with the replay); without it --frames 0, so that no input
// runs the default 50 frames and the fuzzer stays fast.
constexpr std::uint8_t frames_bit = 0x08;
constexpr unsigned fuzzed_frames = 3;
constexpr std::uint8_t formats_bit = 0x10;  // --formats with every editor's format that it takes

}  // namespace memlens::rip_fuzz
