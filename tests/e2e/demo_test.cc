// The demo snapshot that the README's first command shows: a multicolour
// picture and eight different sprites.
#include <gtest/gtest.h>

#include <set>

#include "tests/builders/demo_picture.h"
#include "tests/reference/file_forms.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

TEST(Demo, GivesAKoalaPictureAndEightDifferentSprites) {
    const scoped_temp_dir dir;
    const c64_machine machine = demo_machine();
    snapshot_bytes snapshot;
    snapshot.machine(machine);
    put_file(dir.file("demo.vsf"), snapshot.data());

    const run_result result = run_memlens({"demo.vsf", "demo"}, dir.path());

    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(result.output.find(reference::written_text(reference::file_form::koala, "demo-koala.kla")),
              std::string::npos);
    const bytes koala = file_bytes(dir.file("demo-koala.kla"));
    ASSERT_EQ(koala.size(), 10003u);
    // The picture is no blank: every colour source of multicolour is used.
    std::set<unsigned> bit_pairs;
    for (std::size_t i = 2; i < 8002; ++i) {
        for (unsigned shift = 0; shift < 8; shift += 2) {
            bit_pairs.insert((unsigned{koala[i]} >> shift) & 3u);
        }
    }
    EXPECT_EQ(bit_pairs.size(), 4u);

    const bytes sprites = file_bytes(dir.file("demo-spriteset.spr"));
    ASSERT_EQ(sprites.size(), 514u);
    std::set<bytes> distinct;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto start = sprites.begin() + static_cast<std::ptrdiff_t>(2 + 64 * i);
        const bytes record(start, start + 63);
        EXPECT_NE(record, bytes(63, 0)) << "sprite " << i + 1 << " is empty";
        distinct.insert(record);
    }
    EXPECT_EQ(distinct.size(), 8u);
}

}  // namespace
}  // namespace memlens::testing
