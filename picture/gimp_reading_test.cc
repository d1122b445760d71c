// GIMP's C64 plug-ins (Debian's gimp-cbmplugs) read every bitmap format the
// rip writes as the picture the reference decoder reads in it, up to the
// palette: where GIMP and the plug-ins are installed, one batch run loads
// a file of each and saves what it drew as PNG. Skipped elsewhere. Four
// plug-ins take the background colour from elsewhere than the format's
// published place: each case says where, and every other pixel must agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "c64/c64_file_format.h"
#include "c64/picture_formats.h"
#include "picture/picture_file.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/picture_parts_fixture.h"
#include "tests/reference/editor_files.h"
#include "tests/support/captured_run.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

constexpr const char* gimp = "/usr/bin/gimp";
constexpr const char* plug_ins = "/usr/lib/gimp/2.0/plug-ins";

// Where GIMP's plug-in takes the background colour (bit pair 00) from.
enum class gimp_background {
    as_file,       // the format's own background byte
    border_byte,   // Advanced Art Studio: $2328, the byte the format gives the border
    always_black,  // Blazing Paddles, Vidcom 64, Image System: colour 0 whatever the file holds
};

struct gimp_case {
    const char* name;
    // GIMP's procedure that loads the format, and its plug-in.
    const char* procedure;
    const char* plug_in;
    const c64_file_format* format;
    gimp_background background = gimp_background::as_file;
};

// The file as GIMP's plug-in reads its background: the format's
// background byte replaced by the one the plug-in takes.
std::vector<std::uint8_t> as_gimp_reads(std::vector<std::uint8_t> file, const gimp_case& each) {
    const std::size_t background = part_offset(*each.format, file_part::background_color);
    switch (each.background) {
    case gimp_background::as_file:
        break;
    case gimp_background::border_byte:
        file[background] = file[part_offset(*each.format, file_part::border_color)];
        break;
    case gimp_background::always_black:
        file[background] = 0;
        break;
    }
    return file;
}

TEST(GimpReading, EveryBitmapFormatWrittenLoadsAsItsPicture) {
    if (std::filesystem::exists(gimp) == false || std::filesystem::is_directory(plug_ins) == false) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "no GIMP with its C64 plug-ins on a CI machine: .ci/run installs gimp and gimp-cbmplugs";
        }
        GTEST_SKIP() << "no GIMP with its C64 plug-ins at " << gimp << " and " << plug_ins;
    }
    const auto row = [](const char* name) {
        return &picture_format_by_name(name)->format;
    };
    const gimp_case cases[] = {
        {"art", "file-artstudio-load", "artstudio", row("art")},
        {"ocp", "file-advanced-artstudio-load", "advartstudio", row("ocp"), gimp_background::border_byte},
        {"bml", "file-fli64-load", "fli64", row("bml")},
        {"afl", "file-afli-load", "afli", row("afl")},
        {"kla", "file-koala-paint-load", "koala", &koala_format},
        {"iph", "file-interpaint-hires-load", "interpainthires", row("iph")},
        {"ipt", "file-interpaint-lores-load", "interpaintlores", row("ipt")},
        {"pi", "file-blazing-paddles-load", "blazingpaddles", row("pi"), gimp_background::always_black},
        {"vid", "file-vidcom64-load", "vidcom64", row("vid"), gimp_background::always_black},
        {"a64", "file-artist64-load", "artist64", row("a64")},
        {"ism", "file-image-system-load", "imagesystem", row("ism"), gimp_background::always_black},
    };
    const scoped_temp_dir dir;
    const picture_parts parts = patterned_picture_parts();
    child_setup setup;
    setup.executable = "/usr/bin/env";
    // GIMP keeps its settings under HOME: the test's own folder.
    setup.arguments = {"HOME=" + dir.path(), gimp, "-i", "-n", "-d", "-f"};
    setup.working_directory = dir.path();
    std::vector<const gimp_case*> loaded;
    for (const gimp_case& each : cases) {
        if (std::filesystem::exists(std::string(plug_ins) + "/" + each.plug_in) == false) {
            continue;
        }
        const std::string input = std::string("in.") + each.name;
        const std::string output = std::string("out-") + each.name + ".png";
        put_file(dir.file(input), picture_file_bytes(*each.format, parts));
        setup.arguments.push_back("-b");
        setup.arguments.push_back("(let* ((image (car (" + std::string(each.procedure) + " RUN-NONINTERACTIVE \"" +
                                  input + "\" \"" + input +
                                  "\")))) (file-png-save-defaults RUN-NONINTERACTIVE image (car "
                                  "(gimp-image-get-active-drawable image)) \"" +
                                  output + "\" \"" + output + "\"))");
        loaded.push_back(&each);
    }
    setup.arguments.insert(setup.arguments.end(), {"-b", "(gimp-quit 0)"});
    const captured_run run = run_capturing(setup);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_FALSE(loaded.empty());
    for (const gimp_case* each : loaded) {
        SCOPED_TRACE(each->name);
        const std::string output = dir.file(std::string("out-") + each->name + ".png");
        ASSERT_TRUE(exists(output)) << run.errors;
        const rgb_picture drawn = decode_rgb_png(file_bytes(output));
        // Every pixel as the reference decodes the file, the background
        // as the plug-in takes it.
        const std::optional<reference::decoded_picture> expected =
            reference::decode_editor_file(as_gimp_reads(file_bytes(dir.file(std::string("in.") + each->name)), *each));
        ASSERT_TRUE(expected.has_value());
        indexed_image picture(320, 200);
        picture.pixels = expected->pixels;
        EXPECT_TRUE(equals_up_to_palette(picture, drawn));
    }
}

}  // namespace
}  // namespace memlens::testing
