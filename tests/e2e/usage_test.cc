// The program entry: banner, argument count and usage text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/reference/console_text.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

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
        EXPECT_EQ(result.output, reference::banner_lines() + reference::usage_lines(path));
    }
}

// Places the executable at an absolute path of exactly `length` characters
// under `base`, in directories of 99 characters each (a name part may have at
// most 255). A hard link where the file system allows one, else a copy: the
// system reports the path of the file that was started with symbolic links
// resolved, so a symbolic link would show the build directory instead.
std::string executable_at(const std::string& base, std::size_t length) {
    constexpr std::size_t part = 99;
    std::string path = base + "/";
    while (length - path.size() > part + 1 + 10) {
        path += std::string(part, 'd') + "/";
    }
    std::filesystem::create_directories(path);
    path += std::string(length - path.size(), 'm');
    std::error_code error;
    std::filesystem::create_hard_link(memlens_executable(), path, error);
    if (error.value() != 0) {
        std::filesystem::copy_file(memlens_executable(), path);
    }
    return path;
}

TEST(Usage, ALongProgramPathIsCutWithTheUsageLineAt255Characters) {
    // 225 characters fill the usage line to exactly 255 and the example line
    // to 254; from 226 on the usage line is cut, from 227 on both; beyond 255
    // the path itself holds only its first 255.
    for (const std::size_t length : {225u, 226u, 227u, 300u}) {
        SCOPED_TRACE(length);
        const scoped_temp_dir dir;
        if (dir.path().size() + 1 + 10 > length) {
            GTEST_SKIP() << "the temporary directory's own path is too long: " << dir.path();
        }
        const std::string path = executable_at(dir.path(), length);
        ASSERT_EQ(path.size(), length);
        run_options options;
        options.executable = path;
        const run_result result = run_memlens(options);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.output, reference::banner_lines() +
                                     ("Usage: " + path + " <inname.vsf> <outname>").substr(0, 255) + "\n" +
                                     ("Example: " + path + " snapshot.vsf output").substr(0, 255) + "\n");
    }
}

}  // namespace
}  // namespace memlens::testing
