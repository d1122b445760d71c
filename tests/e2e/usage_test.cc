// The program entry: banner, argument count and usage text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

std::string usage_lines(const std::string& path) {
    return "Usage: " + path + " <inname.vsf> <outname>\n" + "Example: " + path + " snapshot.vsf output\n";
}

TEST(Usage, WrongArgumentCountsGiveTheUsageTextAndStatus1) {
    const scoped_temp_dir dir;
    const std::vector<std::vector<std::string>> argument_lists = {
        {}, {"snapshot.vsf"}, {"snapshot.vsf", "out", "extra"}, {"a", "b", "c", "d"}};
    for (const auto& arguments : argument_lists) {
        SCOPED_TRACE(arguments.size());
        const run_result result = run_memlens(arguments, dir.path());
        EXPECT_EQ(result.exit_status, 1);
        // The usage text names the executable as the system resolves it.
        const std::string path = std::filesystem::canonical(memlens_executable()).string();
        EXPECT_EQ(result.output, banner_lines() + usage_lines(path));
    }
}

}  // namespace
}  // namespace memlens::testing
