// Writes the demo snapshot: make_demo_snapshot <file.vsf>
#include <cstdio>

#include "tests/builders/demo_picture.h"
#include "tests/builders/snapshot_bytes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_demo_snapshot <file.vsf>\n", stderr);
        return 2;
    }
    memlens::header_fields header;
    header.has_version_block = true;
    memlens::snapshot_bytes snapshot;
    snapshot.machine(memlens::demo_machine(), header);
    if (memlens::write_file(argv[1], snapshot.data()) == false) {
        std::fprintf(stderr, "make_demo_snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
