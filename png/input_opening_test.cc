// memlens-png reads its input once, whatever it draws: the picture of the
// instant, the frame VICE drew and the replayed frame all come from one
// opening of the file (so also from one version of a file that is replaced
// meanwhile). Counted with strace, which follows every open of the program;
// skipped where strace is not installed or cannot trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "png/testing/run_png.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/machine_records.h"

namespace memlens {
namespace {

using testing::put_file;
using testing::quiet_machine;
using testing::scoped_temp_dir;

const machine_file_kinds x64sc_kinds{.header = vice_header_fields{},
                                     .cpu = x64sc_cpu_1_2,
                                     .memory_minor = 1,
                                     .cia = cia_2_2_qword,
                                     .vic = x64sc_vic_1_3};

std::string quoted_for_shell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The lines of strace's log that open `path`, the program run with
// `arguments` to whatever end (a refusal reads the input too).
int opens_of(const std::string& path, const std::vector<std::string>& arguments, const std::string& log) {
    std::string command = "strace -f -qq -e trace=open,openat,openat2,creat -o " + quoted_for_shell(log) + " " +
                          quoted_for_shell(testing::png_executable());
    for (const std::string& argument : arguments) {
        command += " " + quoted_for_shell(argument);
    }
    command += " >/dev/null 2>&1";
    // The program's own status is not what is counted.
    if (std::system(command.c_str()) == -1) {
        return -1;
    }
    std::ifstream lines(log);
    int opens = 0;
    for (std::string line; std::getline(lines, line);) {
        opens += line.find("\"" + path + "\"") != std::string::npos ? 1 : 0;
    }
    return opens;
}

TEST(PngInputOpening, EachPictureComesFromOneOpeningOfTheInput) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace is not installed or cannot trace here";
    }
    const scoped_temp_dir dir;
    const std::string input = dir.file("machine.vsf");
    put_file(input, replay_state_file(*quiet_machine(), x64sc_kinds));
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
        EXPECT_EQ(opens_of(input, arguments, dir.file("strace.log")), 1);
    }
}

}  // namespace
}  // namespace memlens
