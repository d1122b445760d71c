// A run whose allocation fails ends through the error report with error 217
// and the console written out, instead of std::terminate losing it. This
// executable replaces the global allocation functions (failing_allocation)
// so that a test can make a large allocation fail on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "driver/program_entry.h"
#include "tests/reference/console_text.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

std::string file_text(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return text;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

TEST(OutOfMemory, AFailedAllocationEndsWithError217AndTheConsoleWrittenOut) {
    const scoped_temp_dir dir;
    const std::string console = dir.file("console");
    const int console_fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(console_fd, 0);
    // The output base name is copied before anything is opened; an
    // allocation of its length fails.
    const std::string base(1 << 20, 'n');
    const std::string input = dir.file("in.vsf");
    const char* const argv[] = {"memlens", input.c_str(), base.c_str(), nullptr};

    fail_allocations_above(1 << 19);
    const int status = run_program(3, argv, console_fd);
    fail_allocations_above(0);
    ::close(console_fd);

    EXPECT_EQ(status, 217);
    const std::string text = file_text(console);
    const std::string before = reference::banner_lines();
    ASSERT_EQ(text.substr(0, before.size()), before);
    EXPECT_TRUE(is_error_report(text.substr(before.size()), 217));
}

}  // namespace
}  // namespace memlens::testing
