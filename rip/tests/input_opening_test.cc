// memlens-rip reads each snapshot once: every file of its folder, the
// replay's included, comes from one opening of the snapshot, so a snapshot
// replaced during the run cannot give a folder of two versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/builders/machine_records.h"
#include "tests/support/files.h"
#include "tests/support/input_opens.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::put_file;
using testing::quiet_machine;
using testing::scoped_temp_dir;

TEST(RipInputOpening, EachSnapshotIsOpenedOnce) {
    if (testing::can_count_opens() == false) {
        GTEST_SKIP() << "strace is not installed or cannot trace here";
    }
    const scoped_temp_dir dir;
    const std::string first = dir.file("first.vsf");
    const std::string second = dir.file("second.vsf");
    put_file(first, replay_state_file(*quiet_machine(), x64sc_3_6_kinds));
    put_file(second, replay_state_file(*quiet_machine(100, 3), x64sc_3_6_kinds));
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
