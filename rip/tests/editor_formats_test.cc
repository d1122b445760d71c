// --formats LIST: the editors' formats asked for, written beside the ones
// always written, each holding the instant's picture as the reference
// decoder reads it; a name no format has is a wrong command line.
#include <gtest/gtest.h>

#include <string>

#include "rip/testing/rip_fixtures.h"
#include "tests/reference/editor_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

TEST(EditorFormats, EveryFormatAskedForShowsThePictureOfTheAlwaysWrittenOne) {
    struct format_case {
        machine_case machine;
        const char* always;
        std::vector<const char*> asked;
    };
    const format_case cases[] = {
        {{.name = "hires", .control_1 = 0x3b, .control_2 = 0x08, .d018 = 0x38, .port_a = 0x94, .seed = 4},
         ".art",
         {"iph", "dd", "ish"}},
        {{.name = "multicolor", .control_1 = 0x3b, .control_2 = 0x18, .d018 = 0x18, .port_a = 0x97, .seed = 5},
         ".ocp",
         {"ipt", "pi", "vid", "a64", "ism"}},
    };
    for (const format_case& row : cases) {
        SCOPED_TRACE(row.machine.name);
        const scoped_temp_dir dir;
        const std::string name = row.machine.name;
        put_file(dir.file(name + ".vsf"),
                 snapshot_file(machine_pieces(row.machine), snapshot_layout::x64_classic, true));
        std::string list;
        for (const char* each : row.asked) {
            list += (list.empty() ? "" : ",") + std::string(each);
        }
        // Asked twice and in another order: written once each.
        const captured_run run = run_rip({"-q", "--no-replay", "--formats", list + "," + row.asked[0], "-o",
                                          dir.file("out"), dir.file(name + ".vsf")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const std::string folder = dir.file("out/" + name);
        const std::optional<reference::decoded_picture> always =
            reference::decode_editor_file(file_bytes(folder + "/" + name + row.always));
        ASSERT_TRUE(always.has_value());
        for (const char* each : row.asked) {
            SCOPED_TRACE(each);
            const std::optional<reference::decoded_picture> asked =
                reference::decode_editor_file(file_bytes(folder + "/" + name + "." + each));
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(asked->format, each);
            EXPECT_EQ(asked->pixels, always->pixels);
        }
        // A hires picture gets no multicolour format and the other way round.
        EXPECT_FALSE(exists(folder + "/" + name + (row.always == std::string(".art") ? ".ipt" : ".iph")));
    }
}

TEST(EditorFormats, ANameNoFormatHasIsAWrongCommandLine) {
    const scoped_temp_dir dir;
    for (const char* list : {"gif", "iph,", "art", ""}) {
        SCOPED_TRACE(list);
        const captured_run run = run_rip({"--formats", list, "-o", dir.file("out"), dir.file("none.vsf")});
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_TRUE(
            run.errors.starts_with("memlens-rip: --formats takes names of iph, ipt, dd, ish, pi, vid, a64, ism, not '"))
            << run.errors;
        EXPECT_FALSE(exists(dir.file("out")));
    }
}

}  // namespace
}  // namespace memlens::testing
