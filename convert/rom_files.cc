#include "convert/rom_files.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include "c64/character_rom_search.h"
#include "common/output_writer.h"
#include "common/refusal.h"
#include "common/regular_file.h"

namespace memlens {

namespace {

// In the C64ROM record: the KERNAL, then BASIC, 8192 bytes each.
constexpr std::size_t kernal_size = 8192;

struct rom_file {
    const char* name;
    std::span<const std::uint8_t> bytes;
};

// Whether `path` holds nothing (the file is written), or `bytes` already
// (it is left); refuses anything else standing there.
bool needs_writing(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        refuse_for_errno(path, "cannot examine", errno);
    }
    if (S_ISREG(status.st_mode) == false) {
        refuse(path, "stands there and is not a regular file; not replaced");
    }
    const small_file there = read_small_file(path, bytes.size());
    if (there.size != bytes.size() || std::equal(bytes.begin(), bytes.end(), there.bytes.begin()) == false) {
        refuse(path, "already holds other bytes; not replaced (move it away to write the snapshot's)");
    }
    return false;
}

}  // namespace

std::string write_rom_files(const c64_snapshot& snapshot, const std::string& input, const std::string& folder) {
    if (snapshot.character_rom.has_value() == false || snapshot.kernal_and_basic_roms.has_value() == false) {
        refuse(input, snapshot.rom_not_read.empty() ? "holds no C64ROM record: no ROMs to write"
                                                    : snapshot.rom_not_read + ": no ROMs to write");
    }
    const std::span<const std::uint8_t> kernal_and_basic(*snapshot.kernal_and_basic_roms);
    const std::array<rom_file, 3> files = {{
        {kernal_rom_names.part_name, kernal_and_basic.first(kernal_size)},
        {basic_rom_names.part_name, kernal_and_basic.subspan(kernal_size)},
        {character_rom_names.part_name, std::span<const std::uint8_t>(*snapshot.character_rom)},
    }};
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    std::vector<const rom_file*> to_write;
    for (const rom_file& file : files) {
        if (needs_writing(prefix + file.name, file.bytes)) {
            to_write.push_back(&file);
        }
    }
    for (const rom_file* file : to_write) {
        write_output_file(prefix + file->name, file->bytes);
    }
    return input + ": its KERNAL, BASIC and character ROM are " + prefix + files[0].name + ", " + prefix +
           files[1].name + " and " + prefix + files[2].name;
}

}  // namespace memlens
