// The README's picture of the demo snapshot is what memlens-png draws of it
// today, pixel for pixel and colour for colour.
#include <gtest/gtest.h>

#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/builders/demo_picture.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

TEST(DemoScreen, TheCommittedPictureIsTheDemoSnapshotsScreen) {
    const testing::scoped_temp_dir dir;
    // As make_demo_snapshot writes it.
    header_fields header;
    header.has_version_block = true;
    snapshot_bytes snapshot;
    snapshot.machine(demo_machine(), header);
    testing::put_file(dir.file("demo.vsf"), snapshot.data());
    const testing::png_run run = testing::run_png({dir.file("demo.vsf"), dir.file("demo.png")});
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    const testing::decoded_png drawn = testing::decode_png(testing::file_bytes(dir.file("demo.png")));
    const testing::decoded_png committed = testing::decode_png(testing::file_bytes(MEMLENS_DEMO_SCREEN));
    EXPECT_TRUE(testing::is_c64_indexed_png(committed));
    EXPECT_EQ(committed.palette, drawn.palette);
    EXPECT_EQ(committed.width, drawn.width);
    EXPECT_EQ(committed.height, drawn.height);
    EXPECT_TRUE(committed.image == drawn.image)
        << "doc/demo-screen.png is stale: copy build/release/demo/demo.png of `cmake --workflow --preset demo`";
}

}  // namespace
}  // namespace memlens
