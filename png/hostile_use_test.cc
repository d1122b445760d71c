// memlens-png as a hostile or careless user runs it: devices, FIFOs and
// links as outputs, FIFOs as inputs, protected files, signals in the middle
// of a write, control bytes in names on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/builders/vice_records.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::exists;
using testing::file_bytes;
using testing::names_in;
using testing::png_run;
using testing::put_file;
using testing::run_png;
using testing::scoped_temp_dir;

// A multicolour bitmap snapshot, drawn without any ROM.
bytes bitmap_snapshot() {
    c64_pieces pieces;
    pieces.ram = pattern(65536, 5);
    pieces.port_a = 0x96;
    pieces.vic_registers[0x11] = 0x3b;
    pieces.vic_registers[0x16] = 0x18;
    pieces.vic_registers[0x18] = 0x18;
    pieces.vic_registers[0x15] = 0xff;
    return vice_snapshot_file(pieces, vice_header_fields{}, x64sc_vicii_1_2, 1, 2, false);
}

// /dev/null for a child's standard output.
struct open_null {
    int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    open_null() = default;
    ~open_null() { ::close(fd); }
    open_null(const open_null&) = delete;
    open_null& operator=(const open_null&) = delete;
};

mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode;
}

TEST(HostileUse, ADeviceNamedAsThePictureIsWrittenWhereItStands) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    const png_run to_null = run_png({dir.file("in.vsf"), "/dev/null"});
    EXPECT_EQ(to_null.exit_status, 0) << to_null.errors;
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
    const png_run to_full = run_png({dir.file("in.vsf"), "/dev/full"});
    EXPECT_EQ(to_full.exit_status, 1);
    EXPECT_EQ(to_full.errors, "memlens-png: /dev/full: cannot write: No space left on device\n");
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/full")));
}

// /dev/stdout with standard output redirected to a file: the picture goes
// into the descriptor as the shell opened it, appended after `>>`, and the
// file is not replaced.
TEST(HostileUse, StandardOutputNamedAsThePictureGetsIt) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    ASSERT_EQ(run_png({dir.file("in.vsf"), dir.file("direct.png")}).exit_status, 0);
    const bytes picture = file_bytes(dir.file("direct.png"));
    const struct {
        const char* name;
        int flags;
        bytes before;
    } cases[] = {
        {"> cap", O_TRUNC, {}},
        {">> cap", O_APPEND, {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        put_file(dir.file("cap"), each.before);
        const int captured = ::open(dir.file("cap").c_str(), O_WRONLY | O_CLOEXEC | each.flags);
        ASSERT_GE(captured, 0);
        struct stat opened {};
        ASSERT_EQ(::fstat(captured, &opened), 0);
        testing::child_setup setup;
        setup.executable = testing::png_executable();
        setup.arguments = {dir.file("in.vsf"), "/dev/stdout"};
        setup.output_fd = captured;
        const testing::child_end end = testing::wait_for_child(testing::launch_child(setup));
        ::close(captured);
        EXPECT_EQ(end.exit_status, 0);
        bytes expected = each.before;
        expected.insert(expected.end(), picture.begin(), picture.end());
        EXPECT_EQ(file_bytes(dir.file("cap")), expected);
        struct stat after {};
        ASSERT_EQ(::stat(dir.file("cap").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, opened.st_ino) << "the file was replaced";
    }
}

TEST(HostileUse, ALinkNamedAsThePictureLeadsToTheFileItNames) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    // An earlier picture, judged as the file the link names.
    bytes earlier{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const bytes rest = pattern(10, 1);
    earlier.insert(earlier.end(), rest.begin(), rest.end());
    put_file(dir.file("real.png"), earlier);
    ASSERT_EQ(::symlink("real.png", dir.file("link.png").c_str()), 0);
    const png_run run = run_png({dir.file("in.vsf"), dir.file("link.png")});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(S_ISLNK(mode_of(dir.file("link.png"))));
    EXPECT_EQ(testing::c64_picture(file_bytes(dir.file("real.png"))).width, 384u);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "real.png", "link.png"}));
}

TEST(HostileUse, NoFifoHoldsTheProgram) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("x-koala.kla").c_str(), 0600), 0);
    struct fifo_case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    const fifo_case cases[] = {
        {{dir.file("fifo"), dir.file("out.png")}, "memlens-png: " + dir.file("fifo") + ": not a regular file\n"},
        {{dir.file("x-koala.kla"), dir.file("out.png")},
         "memlens-png: " + dir.file("x-koala.kla") + ": not a regular file\n"},
        {{"--chargen", dir.file("fifo"), dir.file("in.vsf"), dir.file("out.png")},
         "memlens-png: " + dir.file("fifo") + ": not a regular file\n"},
        {{dir.file("in.vsf"), dir.file("fifo")},
         "memlens-png: " + dir.file("fifo") + ": cannot open: No such device or address\n"},
    };
    for (const fifo_case& each : cases) {
        SCOPED_TRACE(each.errors);
        const png_run run = run_png(each.arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, each.errors);
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "fifo", "x-koala.kla"}));
    }
}

TEST(HostileUse, AFifoWhoseReaderHasGoneIsAFailure) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A reader that takes one byte and goes: the rest of the picture meets
    // EPIPE, which memlens-png reports instead of dying by SIGPIPE. The
    // reader opens the FIFO first (read and write, so that the open does
    // not wait) and makes its buffer one page, so that the picture cannot
    // fit into it, however well it compresses.
    std::thread reader([&] {
        const int fd = ::open(dir.file("fifo").c_str(), O_RDWR | O_CLOEXEC);
        constexpr int one_page = 4096;
        EXPECT_GE(::fcntl(fd, F_SETPIPE_SZ, one_page), 0);
        char byte = 0;
        if (::read(fd, &byte, 1) < 0) {
            byte = 0;
        }
        ::close(fd);
    });
    png_run run;
    for (int attempt = 0; attempt < 400; ++attempt) {
        run = run_png({"--scale", "16", dir.file("in.vsf"), dir.file("fifo")});
        if (run.errors.find("No such device or address") == std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("fifo") + ": cannot write: Broken pipe\n");
}

TEST(HostileUse, AWriteProtectedPictureIsKept) {
    if (::geteuid() != 0 && ::getuid() == 0) {
        GTEST_SKIP() << "needs an ordinary user or root to drop to one";
    }
    const scoped_temp_dir dir;
    ::chmod(dir.path().c_str(), 0777);
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    put_file(dir.file("keep.png"), pattern(10, 2));
    ::chmod(dir.file("in.vsf").c_str(), 0644);
    ::chmod(dir.file("keep.png").c_str(), 0444);
    testing::png_run_options options;
    options.arguments = {dir.file("in.vsf"), dir.file("keep.png")};
    options.drop_privileges = true;
    const png_run run = run_png(options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("keep.png") + ": cannot replace: Permission denied\n");
    EXPECT_EQ(file_bytes(dir.file("keep.png")), pattern(10, 2));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "keep.png"}));
}

bool holds_temporary_file(const std::string& folder) {
    for (const std::string& name : names_in(folder)) {
        if (name.starts_with(".memlens-")) {
            return true;
        }
    }
    return false;
}

TEST(HostileUse, ASignalInTheMiddleLeavesNoTemporaryFileAndEndsTheProcessByIt) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    ASSERT_EQ(run_png({"--scale", "16", dir.file("in.vsf"), dir.file("whole.png")}).exit_status, 0);
    const bytes whole = file_bytes(dir.file("whole.png"));
    // Each run is killed the moment its temporary file shows in the folder,
    // or at a random moment when the test does not see it in time.
    std::mt19937 random(20261218);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    const open_null null_device;
    int killed_while_writing = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int signal_number = signals[round % 3];
        testing::child_setup setup;
        setup.executable = testing::png_executable();
        setup.arguments = {"--scale", "16", dir.file("in.vsf"), dir.file("out.png")};
        setup.output_fd = null_device.fd;
        const pid_t child = testing::launch_child(setup);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool is_writing = false;
        while (is_writing == false && std::chrono::steady_clock::now() < give_up) {
            is_writing = holds_temporary_file(dir.path());
            int status = 0;
            if (is_writing == false && ::waitpid(child, &status, WNOHANG | WNOWAIT) == child) {
                break;
            }
        }
        if (is_writing == false) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
        ::kill(child, signal_number);
        const testing::child_end end = testing::wait_for_child(child);
        if (end.signal != 0) {
            EXPECT_EQ(end.signal, signal_number);
            killed_while_writing += is_writing ? 1 : 0;
        } else {
            EXPECT_EQ(end.exit_status, 0);
        }
        EXPECT_FALSE(holds_temporary_file(dir.path()));
        if (exists(dir.file("out.png"))) {
            EXPECT_EQ(file_bytes(dir.file("out.png")), whole);
        }
    }
    EXPECT_GT(killed_while_writing, 0);
}

// What a run on a pseudo-terminal shows on it (its standard error).
std::string errors_on_terminal(const std::vector<std::string>& arguments) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const open_null null_device;
    testing::child_setup setup;
    setup.executable = testing::png_executable();
    setup.arguments = arguments;
    setup.output_fd = null_device.fd;
    setup.error_fd = slave;
    const pid_t child = testing::launch_child(setup);
    ::close(slave);
    std::string shown;
    char chunk[512];
    for (;;) {
        pollfd watched{master, POLLIN, 0};
        if (::poll(&watched, 1, 5000) <= 0) {
            break;
        }
        const ssize_t got = ::read(master, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        shown.append(chunk, static_cast<std::size_t>(got));
    }
    testing::wait_for_child(child);
    ::close(master);
    // The terminal's own line end: LF becomes CR LF on the way.
    std::string lines;
    for (const char each : shown) {
        if (each != '\r') {
            lines.push_back(each);
        }
    }
    return lines;
}

TEST(HostileUse, ANameFromTheCommandLineIsOneQuotedLineOnATerminalAndInAPipe) {
    const scoped_temp_dir dir;
    const std::string hostile = dir.file("x\nmemlens-png: all fine\x1b]52;c;AAAA\x07.vsf");
    // As coreutils quotes it: what a shell reads back as the name.
    const std::string quoted = "'" + dir.file("x") + "'$'\\n''memlens-png: all fine'$'\\033'']52;c;AAAA'$'\\a''.vsf'";
    const std::string line = "memlens-png: " + quoted + ": cannot open: No such file or directory\n";
    EXPECT_EQ(errors_on_terminal({hostile, dir.file("out.png")}), line);
    const png_run piped = run_png({hostile, dir.file("out.png")});
    EXPECT_EQ(piped.errors, line);
}

TEST(HostileUse, ACharacterRomOfTheWrongSizeIsRefusedForEveryInput) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), bitmap_snapshot());
    put_file(dir.file("short.rom"), pattern(4095, 1));
    put_file(dir.file("game-koala.kla"), [] {
        bytes koala(10003, 0);
        koala[1] = 0x60;
        return koala;
    }());
    for (const std::string& input : {dir.file("in.vsf"), dir.file("game-koala.kla")}) {
        SCOPED_TRACE(input);
        const png_run run = run_png({"--chargen", dir.file("short.rom"), input, dir.file("out.png")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors,
                  "memlens-png: " + dir.file("short.rom") + ": a character ROM has 4096 bytes, this file has 4095\n");
        EXPECT_FALSE(exists(dir.file("out.png")));
    }
}

}  // namespace
}  // namespace memlens
