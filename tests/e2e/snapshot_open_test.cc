// Opening the snapshot: the opening line, the error numbers of a refused
// open or first read, permissions, and names too long to show whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zero_machine_run.h"

namespace memlens::testing {
namespace {

bytes header_only_snapshot() {
    return snapshot_bytes().header(header_with_version_block()).data();
}

// A relative name of exactly `length` characters under `base`: directories
// of 99 characters each (a name part may have at most 255), then the file.
std::string long_relative_name(const std::string& base, std::size_t length) {
    constexpr std::size_t part = 99;
    std::string name;
    while (length - name.size() > part + 1 + 10) {
        name += std::string(part, 'd') + "/";
    }
    std::filesystem::create_directories(base + "/" + name);
    name += std::string(length - name.size() - 4, 'f') + ".vsf";
    return name;
}

TEST(SnapshotOpen, ARefusedOpenOrFirstReadStopsWithItsErrorNumber) {
    const scoped_temp_dir dir;
    // Reachable for the ordinary user that some rows run as.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const bytes snapshot = header_only_snapshot();
    put_file(dir.file("plain.vsf"), snapshot);
    put_file(dir.file("unreadable.vsf"), snapshot);
    ASSERT_EQ(::chmod(dir.file("unreadable.vsf").c_str(), 0222), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.vsf")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("unsearchable")));
    put_file(dir.file("unsearchable/in.vsf"), snapshot);
    ASSERT_EQ(::chmod(dir.file("unsearchable").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("loop.vsf", dir.file("loop.vsf").c_str()), 0);

    struct open_case {
        const char* name;
        std::string input_name;
        int error_number;
        bool drop_privileges = false;
        // What the run prints between the opening text and the report.
        std::string between = "";
    };
    const open_case cases[] = {
        {"missing file", "missing.vsf", 2},
        {"missing directory", "nowhere/in.vsf", 2},
        {"empty name", "", 2},
        // The open of a directory succeeds; its first read is refused.
        {"directory", "folder.vsf", 5, false, " done.\nsnapshot header check: "},
        {"file without read permission", "unreadable.vsf", 5, true},
        {"directory that may not be searched", "unsearchable/in.vsf", 5, true},
        {"plain file as a directory", "plain.vsf/x", 20},
        {"name part of 255 characters, missing", std::string(255, 'n'), 2},
        {"name part of 256 characters", std::string(256, 'n'), 3},
        {"symbolic link to itself", "loop.vsf", 40},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_options options;
        options.arguments = {c.input_name, "out"};
        options.working_directory = dir.path();
        options.drop_privileges = c.drop_privileges;
        const run_result result = run_memlens(options);
        EXPECT_TRUE(stopped_with(result,
                                 reference::banner_lines() +
                                     reference::opening_text("Opening snapshot ", c.input_name, " for reading...") +
                                     c.between,
                                 c.error_number));
        EXPECT_FALSE(exists(dir.file("out-petscii.bin")));
        EXPECT_FALSE(exists(dir.file("out-spriteset.spr")));
    }
}

TEST(SnapshotOpen, AFileThatMayBeReadButNotWrittenIsReadNormally) {
    const scoped_temp_dir dir;
    // The ordinary user creates the output files here.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    put_file(dir.file("in.vsf"), header_only_snapshot());
    ASSERT_EQ(::chmod(dir.file("in.vsf").c_str(), 0444), 0);
    run_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.drop_privileges = true;
    const run_result result = run_memlens(options);
    expect_zero_machine_run(result, dir.path(), reference::banner_lines() + opening_line("in.vsf") + header_line(true));
}

TEST(SnapshotOpen, ALongNameIsShownCutTo255CharactersAndOpenedWhole) {
    // 221 characters make the joined text exactly 255; from 222 on it is cut,
    // first inside " for reading...", then inside the name itself.
    for (const std::size_t length : {221u, 222u, 236u, 237u, 250u}) {
        SCOPED_TRACE(length);
        const scoped_temp_dir dir;
        const std::string name = long_relative_name(dir.path(), length);
        ASSERT_EQ(name.size(), length);
        put_file(dir.file(name), header_only_snapshot());
        const run_result result = run_memlens({name, "out"}, dir.path());
        expect_zero_machine_run(result, dir.path(),
                                reference::banner_lines() +
                                    reference::opening_text("Opening snapshot ", name, " for reading...") + " done.\n" +
                                    header_line(true));
    }
}

}  // namespace
}  // namespace memlens::testing
