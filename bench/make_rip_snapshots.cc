// Writes the snapshots that memlens-rip's benchmark rips: COUNT snapshots
// of both emulators' layouts in every display mode, into FOLDER, with and
// without the ROMs, so that a run meets the mix a folder of real snapshots
// holds.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

int main(int argc, char** argv) {
    unsigned count = 0;
    const std::string_view text = argc == 3 ? argv[2] : "";
    if (argc != 3 || std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc()) {
        std::fputs("usage: make_rip_snapshots <folder> <count>\n", stderr);
        return 2;
    }
    // Three digits at least, as many as the last number has: the names
    // sort in the order they are made.
    const std::size_t digits = std::max<std::size_t>(3, std::to_string(count == 0 ? 0 : count - 1).size());
    for (unsigned n = 0; n < count; ++n) {
        const std::string number = std::to_string(n);
        const std::string path =
            std::string(argv[1]) + "/snapshot-" + std::string(digits - number.size(), '0') + number + ".vsf";
        if (memlens::write_file(path, memlens::collection_snapshot(n)) == false) {
            std::fprintf(stderr, "make_rip_snapshots: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
