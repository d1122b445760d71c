#include "tests/support/zero_machine_run.h"

#include <gtest/gtest.h>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/support/files.h"

namespace memlens::testing {

void expect_zero_machine_run(const run_result& result, const std::string& dir, const std::string& before_reading_done) {
    using reference::file_form;
    reference::report_values values;
    values.bank = 0xc000;
    values.bitmap = 0xc000;
    values.screen = 0xc000;
    values.character_set = 0xc000;
    values.sprites.fill(0xc000);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, before_reading_done + "reading done.\n\n" + reference::processing_report(values) +
                                 reference::written_text(file_form::petscii_with_character_set, "out-petscii.bin") +
                                 reference::written_text(file_form::sprite_set, "out-spriteset.spr"));
    const c64_machine zero;
    const reference::block_addresses blocks = reference::blocks_of(values);
    EXPECT_TRUE(holds_bytes(dir + "/out-petscii.bin",
                            reference::expected_file_of(file_form::petscii_with_character_set, zero, blocks).content));
    EXPECT_TRUE(holds_bytes(dir + "/out-spriteset.spr",
                            reference::expected_file_of(file_form::sprite_set, zero, blocks).content));
}

}  // namespace memlens::testing
