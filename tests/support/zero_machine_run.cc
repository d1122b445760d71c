#include "tests/support/zero_machine_run.h"

#include <gtest/gtest.h>

#include "tests/support/expected_files.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tools/snapshot_bytes.h"

namespace memlens::testing {

void expect_zero_machine_run(const run_result& result, const std::string& dir, const std::string& before_reading_done) {
    report_values values;
    values.vicbank = 0xc000;
    values.bitmap = 0xc000;
    values.screen = 0xc000;
    values.font = 0xc000;
    values.sprites.fill(0xc000);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, before_reading_done + "reading done.\n\n" + processing_report(values) +
                                 petscii_lines("out-petscii.bin", true) + sprite_lines("out-spriteset.spr"));
    const c64_machine zero;
    EXPECT_TRUE(holds_bytes(dir + "/out-petscii.bin", petscii_file(zero, 0xc000, 0xc000)));
    EXPECT_TRUE(holds_bytes(dir + "/out-spriteset.spr", sprite_file(zero, values.sprites)));
}

}  // namespace memlens::testing
