// The page of a run into an output folder that earlier runs used: every rip
// folder there is on it, read back from its rip.json, its card as the run
// that made it showed it; what is not a rip is named and left off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

bytes snapshot_of(unsigned seed, std::uint8_t d018) {
    const machine_case machine{.name = "text", .d018 = d018, .port_a = 0x96, .seed = seed};
    return snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, true);
}

std::string text_of(const std::string& path) {
    const std::vector<std::uint8_t> bytes = file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The card of `input` on `page`, from its <h2> to its end, without the
// anchor that opens it (its number depends on the page).
std::string card_body(const std::string& page, const std::string& input) {
    const std::size_t heading = page.find("<h2><bdi>" + input + "</bdi></h2>");
    if (heading == std::string::npos) {
        return "";
    }
    return page.substr(heading, page.find("</article>", heading) - heading);
}

TEST(RipEarlierRuns, EveryRipFolderOfTheOutputIsOnThePage) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("one/deep"));
    std::filesystem::create_directories(dir.file("two"));
    put_file(dir.file("one/deep/game.vsf"), snapshot_of(1, 0x1e));
    put_file(dir.file("two/other.vsf"), snapshot_of(2, 0x16));
    const captured_run first = run_rip({"-q", "-o", "out", "one"}, dir.path());
    ASSERT_EQ(first.exit_status, 0) << first.errors;
    const std::string first_page = text_of(dir.file("out/index.html"));
    const std::string game_card = card_body(first_page, "one/deep/game.vsf");
    ASSERT_FALSE(game_card.empty()) << first_page;

    // What is no rip of ours, a link and a hidden folder are passed over.
    std::filesystem::create_directories(dir.file("out/mine"));
    put_file(dir.file("out/mine/rip.json"), bytes{'[', ']'});
    std::filesystem::create_directories(dir.file("elsewhere"));
    std::filesystem::copy(dir.file("out/deep"), dir.file("elsewhere/deep"), std::filesystem::copy_options::recursive);
    ASSERT_EQ(::symlink("../elsewhere", dir.file("out/link").c_str()), 0);
    std::filesystem::copy(dir.file("out/deep"), dir.file("out/.hidden"), std::filesystem::copy_options::recursive);

    const captured_run second = run_rip({"--no-replay", "-o", "out", "two"}, dir.path());
    ASSERT_EQ(second.exit_status, 0) << second.errors;
    EXPECT_EQ(second.errors,
              "memlens-rip: out/mine/rip.json: not on the page: not a rip.json of memlens-rip (no "
              "input, mode or files)\n");
    const std::string page = text_of(dir.file("out/index.html"));
    EXPECT_NE(page.find("<p class=\"summary\">1 snapshot: 1 ripped, 0 refused; 1 rip of earlier runs</p>"),
              std::string::npos);
    // The run's own card first, then the earlier one, as its run showed it.
    EXPECT_NE(page.find("<article class=\"card ripped\" id=\"rip-1\">\n<h2><bdi>two/other.vsf</bdi></h2>"),
              std::string::npos);
    EXPECT_NE(page.find("<article class=\"card ripped\" id=\"rip-2\">\n<h2><bdi>one/deep/game.vsf</bdi></h2>"),
              std::string::npos);
    EXPECT_EQ(card_body(page, "one/deep/game.vsf"), game_card);
    EXPECT_LT(page.find("From earlier runs"), page.find("id=\"rip-2\""));
    EXPECT_EQ(page.find("elsewhere"), std::string::npos);
    EXPECT_EQ(page.find(".hidden"), std::string::npos);
    EXPECT_EQ(page.find("id=\"rip-3\""), std::string::npos);
    // index.json is the run's own.
    const std::string index = text_of(dir.file("out/index.json"));
    EXPECT_EQ(index.find("game"), std::string::npos) << index;

    // Ripped again, a folder is the run's, not an earlier one.
    const captured_run again = run_rip({"-q", "-o", "out", "one", "two"}, dir.path());
    ASSERT_EQ(again.exit_status, 0) << again.errors;
    EXPECT_EQ(text_of(dir.file("out/index.html")).find("From earlier runs"), std::string::npos);
}

}  // namespace
}  // namespace memlens::testing
