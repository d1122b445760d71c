// How a memlens-rip fuzz input is read: its first byte chooses the run's
// options and what stands in the output folder before it, the rest is the
// snapshot file. The seed generator writes inputs of this form.
#pragma once

#include <cstdint>

namespace memlens::rip_fuzz {

constexpr std::uint8_t chargen_bit = 0x01;       // --chargen with the first 4096 bytes of the rest
constexpr std::uint8_t two_jobs_bit = 0x02;      // -j 2 and the snapshot given twice, else -j 1
constexpr std::uint8_t folder_input_bit = 0x04;  // the snapshot's folder given, not the file
constexpr std::uint8_t earlier_rip_bit = 0x08;   // an earlier rip's folder of the name stands there
constexpr std::uint8_t users_folder_bit = 0x10;  // a folder of the user's of the name stands there
constexpr std::uint8_t quiet_bit = 0x20;         // -q

}  // namespace memlens::rip_fuzz
