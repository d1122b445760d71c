// The SID stub's fixed answers, through all the mirrors.
#include "machine/sid_stub.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace memlens {
namespace {

TEST(SidStub, ReadsGiveZeroButThePaddlesUnplugged) {
    sid_stub sid;
    for (unsigned address = 0xd400; address < 0xd800; ++address) {
        const std::uint8_t reg = static_cast<std::uint8_t>(address & 0xff);
        const unsigned index = address & 0x1f;
        const std::uint8_t expected = index == 0x19 || index == 0x1a ? 0xff : 0x00;
        EXPECT_EQ(sid.read(reg), expected) << std::hex << address;
    }
}

TEST(SidStub, WritesChangeNoRead) {
    sid_stub sid;
    for (unsigned reg = 0; reg < 32; ++reg) {
        sid.write(static_cast<std::uint8_t>(reg), 0x81);
    }
    EXPECT_EQ(sid.read(0x1b), 0x00);
    EXPECT_EQ(sid.read(0x1c), 0x00);
    EXPECT_EQ(sid.read(0x18), 0x00);
    EXPECT_EQ(sid.read(0x19), 0xff);
}

}  // namespace
}  // namespace memlens
