// The browser check finds what it is there to find: a page whose pictures
// all load passes, a missing picture, a corrupt PNG, a link to nothing and
// a console message are each reported. The good page is the product's own,
// with real PNG files, in a folder whose name needs its link encoded.
#include "rip/page/testing/browser_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/indexed_image.h"
#include "picture/png_encode.h"
#include "rip/page/page.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// Both the folder and the input name hold what a URL or HTML gives a
// meaning.
const std::string folder_name = "a b#c?d%e&f";
const std::string encoded_folder = "a%20b%23c%3Fd%25e%26f";

class page_run {
public:
    page_run() {
        std::filesystem::create_directory(dir_.file(folder_name));
        put_picture("screen.png", 384, 272);
        put_picture("sprites.png", 201, 23);
        put_picture("font.png", 145, 145);
        put_text("rip.json", "{}\n");
        const rip_card card = {.input = "<game's \"name\">.vsf",
                               .folder = folder_name,
                               .is_ripped = true,
                               .reason = "",
                               .mode = "standard text",
                               .bank = 0,
                               .bitmap = 0x2000,
                               .screen = 0x0400,
                               .character_set = 0x1000,
                               .files = {"screen.png", "sprites.png", "font.png", "rip.json"},
                               .frame_pictures = {},
                               .notes = {}};
        const rip_card refused = {.input = "plus4.vsf",
                                  .folder = "",
                                  .is_ripped = false,
                                  .reason = "machine \"PLUS4\" is not a C64",
                                  .mode = "",
                                  .files = {},
                                  .frame_pictures = {},
                                  .notes = {}};
        put_page(rip_page({card, refused}));
    }

    void put_picture(const std::string& name, std::size_t width, std::size_t height) {
        indexed_image image(width, height, 11);
        for (std::size_t x = 0; x < width; ++x) {
            image.at(x, x % height) = 1;
        }
        put_file(in_folder(name), encode_png(image));
    }
    void put_text(const std::string& name, const std::string& text) {
        std::ofstream(in_folder(name), std::ios::binary) << text;
    }
    void put_page(const std::string& html) { std::ofstream(page(), std::ios::binary) << html; }

    std::string in_folder(const std::string& name) const { return dir_.file(folder_name + "/" + name); }
    std::string page() const { return dir_.file("index.html"); }

private:
    scoped_temp_dir dir_;
};

class BrowserCheck : public browser_test {};

TEST_F(BrowserCheck, PageWhosePicturesAllLoadIsClean) {
    const page_run run;
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_TRUE(report.is_clean()) << described(report);
    // The thumbnail of the screen, then the card's three pictures.
    EXPECT_EQ(report.picture_count, 4u);
    // The header's link to the refused input, the thumbnail's to the card,
    // each picture a link to itself, then the four files.
    EXPECT_EQ(report.link_count, 9u);
    EXPECT_EQ(report.script_count, 0u);
}

TEST_F(BrowserCheck, MissingPictureIsReported) {
    const page_run run;
    std::filesystem::remove(run.in_folder("sprites.png"));
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_EQ(report.picture_count, 4u);
    EXPECT_EQ(report.broken_pictures, (std::vector<std::string>{encoded_folder + "/sprites.png"}));
    EXPECT_EQ(report.broken_links,
              (std::vector<std::string>{encoded_folder + "/sprites.png", encoded_folder + "/sprites.png"}));
    EXPECT_TRUE(report.run_faults.empty()) << described(report);
}

TEST_F(BrowserCheck, CorruptPictureIsReported) {
    page_run run;
    std::vector<std::uint8_t> cut = encode_png(indexed_image(145, 145, 6));
    cut.resize(cut.size() / 2);
    put_file(run.in_folder("font.png"), cut);
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_EQ(report.broken_pictures, (std::vector<std::string>{encoded_folder + "/font.png"}));
    // The file is there, so its links lead somewhere.
    EXPECT_TRUE(report.broken_links.empty()) << described(report);
    EXPECT_TRUE(report.run_faults.empty()) << described(report);
}

TEST_F(BrowserCheck, NotAPictureIsReported) {
    page_run run;
    run.put_text("screen.png", "<html>not a picture</html>");
    const browser_report report = check_page_in_browser(chromium(), run.page());
    // The thumbnail and the card's picture.
    EXPECT_EQ(report.broken_pictures,
              (std::vector<std::string>{encoded_folder + "/screen.png", encoded_folder + "/screen.png"}));
}

TEST_F(BrowserCheck, AnAnchorWithoutItsElementIsReported) {
    page_run run;
    run.put_page(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
        "<a href=\"#here\">here</a><a href=\"#gone\">gone</a><p id=\"here\">x</p></body></html>\n");
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_EQ(report.link_count, 2u);
    EXPECT_EQ(report.broken_links, (std::vector<std::string>{"#gone"}));
}

TEST_F(BrowserCheck, LinkToNothingIsReported) {
    page_run run;
    std::filesystem::remove(run.in_folder("rip.json"));
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_TRUE(report.broken_pictures.empty()) << described(report);
    EXPECT_EQ(report.broken_links, (std::vector<std::string>{encoded_folder + "/rip.json"}));
}

TEST_F(BrowserCheck, ConsoleMessageIsReported) {
    page_run run;
    run.put_page(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
        "<script>console.error('something broke');</script></body></html>\n");
    const browser_report report = check_page_in_browser(chromium(), run.page());
    ASSERT_EQ(report.console_messages.size(), 1u) << described(report);
    EXPECT_NE(report.console_messages[0].find("something broke"), std::string::npos);
    EXPECT_EQ(report.picture_count, 0u);
    EXPECT_EQ(report.script_count, 1u);
}

TEST_F(BrowserCheck, ReferenceOffTheFileSystemIsReportedNotFollowed) {
    page_run run;
    run.put_page(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
        "<a href=\"https://example.invalid/x.png\">x</a><a href=\"rip.json\">local</a></body></html>\n");
    const browser_report report = check_page_in_browser(chromium(), run.page());
    EXPECT_EQ(report.outside_references, (std::vector<std::string>{"https://example.invalid/x.png"}));
    EXPECT_EQ(report.link_count, 2u);
    // rip.json is not beside index.html: the local link leads nowhere, the
    // outside one is not tried.
    EXPECT_EQ(report.broken_links, (std::vector<std::string>{"rip.json"}));
    EXPECT_FALSE(report.is_clean());
}

TEST_F(BrowserCheck, MissingPageIsARunFault) {
    const scoped_temp_dir dir;
    const browser_report report = check_page_in_browser(chromium(), dir.file("index.html"));
    EXPECT_FALSE(report.run_faults.empty());
    EXPECT_FALSE(report.is_clean());
}

TEST_F(BrowserCheck, BrowserThatFailsIsARunFault) {
    const page_run run;
    const browser_report report = check_page_in_browser("/bin/false", run.page());
    ASSERT_EQ(report.run_faults.size(), 1u);
    EXPECT_NE(report.run_faults[0].find("/bin/false failed"), std::string::npos) << described(report);
}

}  // namespace
}  // namespace memlens::testing
