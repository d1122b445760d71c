#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/builders/snapshot_bytes.h"

namespace memlens::testing {

void put_file(const std::string& path, std::span<const std::uint8_t> content) {
    ASSERT_TRUE(write_file(path, content)) << "cannot write " << path;
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult holds_bytes(const std::string& path, const std::vector<std::uint8_t>& expected) {
    const std::vector<std::uint8_t> actual = file_bytes(path);
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << path << " has " << actual.size() << " bytes, expected " << expected.size();
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << path << " byte " << i << " is " << unsigned{actual[i]} << ", expected " << unsigned{expected[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_FALSE(error) << "cannot list " << directory << ": " << error.message();
    return names;
}

}  // namespace memlens::testing
