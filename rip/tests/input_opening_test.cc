// memlens-rip reads each snapshot once: every file of its folder, the
// replay's included, comes from one opening of the snapshot, so a snapshot
// replaced during the run cannot give a folder of two versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/input_opens.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::scoped_temp_dir;

TEST(RipInputOpening, EachSnapshotIsOpenedOnce) {
    if (testing::can_count_opens() == false) {
        GTEST_SKIP() << "strace is not installed or cannot trace here";
    }
    const scoped_temp_dir dir;
    const auto [first, second] = testing::put_quiet_snapshots(dir.path());
    const struct {
        const char* label;
        std::vector<std::string> options;
    } cases[] = {
        {"with the replay, one worker", {"-j", "1"}},
        {"with the replay, two workers", {"-j", "2"}},
        {"without the replay", {"--no-replay"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        std::vector<std::string> arguments = each.options;
        arguments.insert(arguments.end(), {"-q", "-o", dir.file("out"), first, second});
        const std::string log = dir.file("strace.log");
        ASSERT_TRUE(testing::run_logging_opens(testing::rip_executable(), arguments, log));
        EXPECT_EQ(testing::opens_in(log, first), 1);
        EXPECT_EQ(testing::opens_in(log, second), 1);
    }
}

}  // namespace
}  // namespace memlens
