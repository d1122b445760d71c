#include "machine/vic_ii.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {
TEST(vic_ii, builds) {}
}  // namespace
}  // namespace memlens
