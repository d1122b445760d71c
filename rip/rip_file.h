// A file of a snapshot's folder, before it is written: its name and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memlens {

struct rip_file {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

}  // namespace memlens
