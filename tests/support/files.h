// Reading and writing whole files in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace memlens::testing {

// Writes `content` to `path`, replacing it; fails the test when it cannot.
void put_file(const std::string& path, std::span<const std::uint8_t> content);

// The whole content of `path`; fails the test when it cannot be read.
std::vector<std::uint8_t> file_bytes(const std::string& path);

// Whether the file at `path` holds exactly `expected`; names the first byte
// that differs rather than printing both files.
::testing::AssertionResult holds_bytes(const std::string& path, const std::vector<std::uint8_t>& expected);

// Whether anything (file, directory, link) stands under `path`.
bool exists(const std::string& path);

// The names in `directory` (no "." or ".."), to tell which files a run left.
std::set<std::string> names_in(const std::string& directory);

}  // namespace memlens::testing
