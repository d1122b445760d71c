// The spool of an output that grows: the bytes appended and written over
// come out whole through write_output_file, a piece at a time, to a file or
// a device, and a spool of more than one piece comes out as it went in.
#include "common/output_spool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/output_writer.h"
#include "common/refusal.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

// `count` bytes of a pattern that no piece boundary repeats.
std::vector<std::uint8_t> pattern(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

TEST(OutputSpool, TheBytesComeOutAsWrittenAndPatched) {
    const testing::scoped_temp_dir dir;
    for (const std::size_t count : {std::size_t{0}, std::size_t{10}, std::size_t{200000}}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> expected = pattern(count);
        output_spool spool(dir.file("out.bin"));
        // In three appends, the first eight bytes written over at the end.
        spool.append(std::span(expected).first(count / 3));
        spool.append(std::span(expected).subspan(count / 3, count / 3));
        spool.append(std::span(expected).subspan(2 * (count / 3)));
        EXPECT_EQ(spool.size(), count);
        if (count >= 8) {
            const std::vector<std::uint8_t> patch = {1, 2, 3, 4, 5, 6, 7, 8};
            spool.patch(0, patch);
            std::copy(patch.begin(), patch.end(), expected.begin());
        }
        spool.write_as(dir.file("out.bin"), {});
        EXPECT_EQ(testing::file_bytes(dir.file("out.bin")), expected);
    }
}

TEST(OutputSpool, AFullDeviceRefusesAsForBytesInMemory) {
    output_spool spool("/dev/full");
    spool.append(pattern(100));
    try {
        spool.write_as("/dev/full", {});
        ADD_FAILURE() << "/dev/full took the bytes";
    } catch (const refusal& refused) {
        EXPECT_EQ(refused.file(), "/dev/full");
        EXPECT_NE(refused.reason().find("No space left on device"), std::string::npos) << refused.reason();
    }
}

}  // namespace
}  // namespace memlens
