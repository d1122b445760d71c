// memlens-png reads its input once, whatever it draws: the picture of the
// instant, the frame VICE drew and the replayed frame all come from one
// opening of the file (so also from one version of a file that is replaced
// meanwhile).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "png/testing/run_png.h"
#include "tests/builders/machine_records.h"
#include "tests/support/files.h"
#include "tests/support/input_opens.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::put_file;
using testing::quiet_machine;
using testing::scoped_temp_dir;

TEST(PngInputOpening, EachPictureComesFromOneOpeningOfTheInput) {
    if (testing::can_count_opens() == false) {
        GTEST_SKIP() << "strace is not installed or cannot trace here";
    }
    const scoped_temp_dir dir;
    const std::string input = dir.file("machine.vsf");
    put_file(input, replay_state_file(*quiet_machine(), x64sc_3_6_kinds));
    const struct {
        const char* label;
        std::vector<std::string> options;
    } cases[] = {
        {"the instant", {}},
        {"without border or sprites", {"--no-border", "--no-sprites"}},
        {"the frame VICE drew", {"--drawn"}},
        {"the replayed frame", {"--replay"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        std::vector<std::string> arguments = each.options;
        arguments.push_back(input);
        arguments.push_back(dir.file("out.png"));
        EXPECT_EQ(testing::opens_of(input, testing::png_executable(), arguments, dir.file("strace.log")), 1);
    }
}

}  // namespace
}  // namespace memlens
