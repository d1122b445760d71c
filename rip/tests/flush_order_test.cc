// The order in which memlens-rip makes its files durable, as strace sees
// it: every file of a snapshot's folder is written and its write-back
// started, then, once the folder's last file is written, one flush of the
// file system through the folder takes them all to the disk before the
// folder is renamed into place, so that a crash never leaves a folder of
// empty files under the snapshot's name. The run's own files are flushed
// before each replaces the last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/input_opens.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::scoped_temp_dir;

// One line of a thread's log: the call, the path of its first argument
// when that is a descriptor, and its quoted arguments.
struct traced_call {
    std::string call;
    std::string path;
    std::vector<std::string> quoted;
};

traced_call parsed(const std::string& line) {
    traced_call traced;
    const std::size_t open = line.find('(');
    if (open == std::string::npos) {
        return traced;
    }
    traced.call = line.substr(0, open);
    const std::size_t path_start = line.find('<', open);
    const std::size_t first_comma = line.find_first_of(",)", open);
    if (path_start != std::string::npos && path_start < first_comma) {
        traced.path = line.substr(path_start + 1, line.find('>', path_start) - path_start - 1);
    }
    for (std::size_t quote = line.find('"', open); quote != std::string::npos;) {
        const std::size_t end = line.find('"', quote + 1);
        if (end == std::string::npos) {
            break;
        }
        traced.quoted.push_back(line.substr(quote + 1, end - quote - 1));
        quote = line.find('"', end + 1);
    }
    return traced;
}

std::vector<traced_call> calls_in(const std::string& log) {
    std::vector<traced_call> calls;
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        calls.push_back(parsed(line));
    }
    return calls;
}

bool is_temporary(const std::string& name) {
    return name.rfind(".memlens-rip-", 0) == 0;
}

// Whether `calls` holds `call` on `path` in [from, to).
bool has_call(const std::vector<traced_call>& calls, const std::string& call, const std::string& path, std::size_t from,
              std::size_t to) {
    return std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(from),
                       calls.begin() + static_cast<std::ptrdiff_t>(to),
                       [&](const traced_call& each) { return each.call == call && each.path == path; });
}

// Checks the order of one thread's calls; returns the folders it put in
// place.
std::size_t folders_placed_in_order(const std::vector<traced_call>& calls) {
    std::size_t placed = 0;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const traced_call& rename = calls[at];
        if (rename.call != "renameat2" || rename.quoted.size() < 2 || is_temporary(rename.quoted[0]) == false) {
            continue;
        }
        ++placed;
        const std::string folder = rename.path + "/" + rename.quoted[0];
        SCOPED_TRACE(rename.quoted[1]);
        std::map<std::string, std::size_t> last_write;
        for (std::size_t n = 0; n < at; ++n) {
            if (calls[n].call == "write" && calls[n].path.rfind(folder + "/", 0) == 0) {
                last_write[calls[n].path] = n;
            }
        }
        EXPECT_GE(last_write.size(), 5u) << "the folder's files were not seen being written";
        std::size_t folder_written = 0;
        for (const auto& [file, n] : last_write) {
            folder_written = std::max(folder_written, n);
        }
        for (const auto& [file, n] : last_write) {
            EXPECT_TRUE(has_call(calls, "sync_file_range", file, n, at)) << file << ": no write-back started";
        }
        EXPECT_TRUE(has_call(calls, "syncfs", folder, folder_written, at))
            << "not flushed after the folder's last write and before the rename";
    }
    return placed;
}

// Checks that each of the run's own files is flushed under its temporary
// name before it is renamed to its own; returns how many were.
std::size_t run_files_placed_in_order(const std::vector<traced_call>& calls) {
    std::size_t placed = 0;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const traced_call& rename = calls[at];
        if (rename.call == "renameat" && rename.quoted.size() == 2 && is_temporary(rename.quoted[0])) {
            ++placed;
            EXPECT_TRUE(has_call(calls, "fsync", rename.path + "/" + rename.quoted[0], 0, at))
                << rename.quoted[1] << " was renamed before its flush";
        }
    }
    return placed;
}

TEST(RipFlushOrder, EveryFileIsFlushedBeforeItsFolderIsInPlace) {
    if (testing::can_count_opens() == false) {
        GTEST_SKIP() << "strace is not installed or cannot trace here";
    }
    const scoped_temp_dir dir;
    const auto [first, second] = testing::put_quiet_snapshots(dir.path());
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        std::size_t folders;
    } cases[] = {
        {"one worker, one snapshot", {"-j", "1", first}, 1},
        // The same again: the earlier folder is swapped out.
        {"one worker, replacing its folder", {"-j", "1", first}, 1},
        {"two workers", {"-j", "2", first, second}, 2},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        std::vector<std::string> arguments = {"-q", "--frames", "2", "-o", dir.file("out")};
        arguments.insert(arguments.end(), each.arguments.begin(), each.arguments.end());
        const std::string logs_folder = dir.file(std::string("logs-") + std::to_string(&each - cases));
        std::filesystem::create_directory(logs_folder);
        const std::vector<std::string> logs = testing::run_tracing_threads(
            testing::rip_executable(), arguments, "write,sync_file_range,fsync,syncfs,renameat,renameat2",
            logs_folder + "/trace");
        ASSERT_FALSE(logs.empty());
        std::size_t folders = 0;
        std::size_t run_files = 0;
        for (const std::string& log : logs) {
            const std::vector<traced_call> calls = calls_in(log);
            folders += folders_placed_in_order(calls);
            run_files += run_files_placed_in_order(calls);
        }
        EXPECT_EQ(folders, each.folders);
        // index.json and index.html.
        EXPECT_EQ(run_files, 2u);
    }
}

}  // namespace
}  // namespace memlens
