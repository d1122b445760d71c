#include "driver/text.h"

#include <gtest/gtest.h>

#include <string>

namespace memlens {
namespace {

TEST(JoinedText, JoinsPiecesWithNothingBetween) {
    EXPECT_EQ(joined_text({"Opening snapshot ", "\"", "a.vsf", "\"", " for reading..."}),
              "Opening snapshot \"a.vsf\" for reading...");
    EXPECT_EQ(joined_text({}), "");
    EXPECT_EQ(joined_text({"", "x", ""}), "x");
}

TEST(JoinedText, KeepsTheFirst255Characters) {
    const std::string long_name(300, 'n');
    const std::string joined = joined_text({"Usage: ", long_name, " <inname.vsf> <outname>"});
    EXPECT_EQ(joined, "Usage: " + std::string(248, 'n'));

    // A join of exactly 255 characters stays whole; one more is cut.
    const std::string fits(250, 'f');
    EXPECT_EQ(joined_text({"abcde", fits}).size(), 255u);
    EXPECT_EQ(joined_text({"abcde", fits, "!"}), "abcde" + fits);
    // The cut can fall inside any piece, the last included.
    EXPECT_EQ(joined_text({fits, "12345", "678"}), fits + "12345");
    EXPECT_EQ(joined_text({fits, "1234", "5678"}), fits + "12345");
}

}  // namespace
}  // namespace memlens
