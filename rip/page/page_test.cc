// The page's structure, read back from its text: which pictures and links a
// card holds, that names arrive escaped and links encoded, and that the
// page stands alone (no script, nothing from outside).
#include "rip/page/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace memlens {
namespace {

rip_card ripped_text_card() {
    return {.input = "games/ruin.vsf",
            .folder = "ruin",
            .is_ripped = true,
            .reason = "",
            .mode = "standard text",
            .bank = 0x0000,
            .bitmap = 0x0000,
            .screen = 0x0400,
            .character_set = 0x1000,
            .files = {"screen.png", "ruin-petscii.bin", "ruin-spriteset.spr", "font.64c", "font.png", "sprites.spd",
                      "sprites.png", "bank-sprites.spd", "bank-sprites.png", "rip.json"},
            .frame_pictures = {},
            .notes = {}};
}

rip_card ripped_bitmap_card() {
    return {.input = "koala.vsf",
            .folder = "koala",
            .is_ripped = true,
            .reason = "",
            .mode = "multicolor bitmap",
            .bank = 0x4000,
            .bitmap = 0x6000,
            .screen = 0x5c00,
            .character_set = 0x5000,
            .files = {"screen.png", "koala-koala.kla", "koala-spriteset.spr", "sprites.spd", "sprites.png",
                      "bank-sprites.spd", "bank-sprites.png", "rip.json"},
            .frame_pictures = {},
            .notes = {}};
}

rip_card refused_card() {
    return {.input = "plus4.vsf",
            .folder = "",
            .is_ripped = false,
            .reason = "machine \"PLUS4\" is not a C64",
            .mode = "",
            .files = {},
            .frame_pictures = {},
            .notes = {}};
}

// Every value of attribute `name` (name="...") in page order.
std::vector<std::string> attribute_values(std::string_view page, std::string_view name) {
    std::vector<std::string> values;
    const std::string opening = " " + std::string(name) + "=\"";
    for (std::size_t at = page.find(opening); at != std::string_view::npos; at = page.find(opening, at + 1)) {
        const std::size_t start = at + opening.size();
        values.emplace_back(page.substr(start, page.find('"', start) - start));
    }
    return values;
}

// The text of each <article>...</article>, in page order.
std::vector<std::string> cards_of(std::string_view page) {
    std::vector<std::string> cards;
    for (std::size_t at = page.find("<article"); at != std::string_view::npos; at = page.find("<article", at + 1)) {
        cards.emplace_back(page.substr(at, page.find("</article>", at) - at));
    }
    return cards;
}

std::size_t count_of(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Whether every element that the page opens is closed in the right order
// (the void elements need no end tag), so a name cannot have opened or
// closed one.
::testing::AssertionResult is_balanced(std::string_view page) {
    const std::vector<std::string_view> void_elements = {"meta", "img", "br", "link", "!DOCTYPE"};
    std::vector<std::string> open;
    for (std::size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
        const bool is_end = page[at + 1] == '/';
        const std::size_t name_start = at + (is_end ? 2 : 1);
        const std::size_t name_end = page.find_first_of(" >", name_start);
        const std::string name(page.substr(name_start, name_end - name_start));
        if (std::find(void_elements.begin(), void_elements.end(), name) != void_elements.end()) {
            continue;
        }
        if (is_end == false) {
            open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            return ::testing::AssertionFailure()
                   << "</" << name << "> at " << at << " closes " << (open.empty() ? "nothing" : open.back());
        } else {
            open.pop_back();
        }
    }
    if (open.empty() == false) {
        return ::testing::AssertionFailure() << "<" << open.back() << "> is never closed";
    }
    return ::testing::AssertionSuccess();
}

TEST(RipPage, StandsAloneWithoutScriptsOrOutsideResources) {
    const std::string page = rip_page({ripped_text_card(), refused_card(), ripped_bitmap_card()});
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_EQ(count_of(page, "<style>"), 1u);
    EXPECT_EQ(count_of(page, "<script"), 0u);
    EXPECT_EQ(count_of(page, "<link"), 0u);
    EXPECT_EQ(count_of(page, "url("), 0u);
    EXPECT_EQ(count_of(page, "@import"), 0u);
    EXPECT_TRUE(is_balanced(page));
    std::vector<std::string> references = attribute_values(page, "src");
    const std::vector<std::string> links = attribute_values(page, "href");
    references.insert(references.end(), links.begin(), links.end());
    ASSERT_FALSE(references.empty());
    for (const std::string& each : references) {
        EXPECT_FALSE(each.empty());
        EXPECT_NE(each[0], '/') << each;
        EXPECT_EQ(each.find(':'), std::string::npos) << each;
    }
}

TEST(RipPage, SummaryTitleAndPaletteName) {
    const std::string page = rip_page({ripped_text_card(), refused_card(), ripped_bitmap_card()});
    EXPECT_NE(page.find("<title>memlens-rip: 3 snapshots: 2 ripped, 1 refused</title>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"summary\">3 snapshots: 2 ripped, 1 refused</p>"), std::string::npos);
    EXPECT_NE(page.find("<footer>Colours of the Pepto PAL palette.</footer>"), std::string::npos);
    EXPECT_NE(rip_page({refused_card()}).find("1 snapshot: 0 ripped, 1 refused"), std::string::npos);
    EXPECT_NE(rip_page({}).find("0 snapshots: 0 ripped, 0 refused"), std::string::npos);
    EXPECT_TRUE(cards_of(rip_page({})).empty());
}

TEST(RipPage, OneCardPerRipInInputOrderEachWithItsAnchor) {
    const std::vector<std::string> cards =
        cards_of(rip_page({ripped_bitmap_card(), refused_card(), ripped_text_card()}));
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(cards[0].starts_with("<article class=\"card ripped\" id=\"rip-1\">\n<h2><bdi>koala.vsf</bdi></h2>"));
    EXPECT_TRUE(
        cards[1].starts_with("<article class=\"card ripped\" id=\"rip-2\">\n<h2><bdi>games/ruin.vsf</bdi></h2>"));
}

// The part of `page` from `start` to the end of the element it opens.
std::string part_of(std::string_view page, std::string_view start, std::string_view end) {
    const std::size_t at = page.find(start);
    if (at == std::string_view::npos) {
        return "";
    }
    return std::string(page.substr(at, page.find(end, at) + end.size() - at));
}

TEST(RipPage, ThePageOpensWithAThumbnailOfEveryRipLinkedToItsCard) {
    rip_card replayed = ripped_text_card();
    replayed.files.insert(replayed.files.begin() + 1, "replay.png");
    replayed.replay_height = 247;
    rip_card earlier = ripped_bitmap_card();
    earlier.folder = "old/koala";
    earlier.is_earlier = true;
    const std::string page = rip_page({replayed, refused_card(), ripped_bitmap_card(), earlier});
    const std::string thumbs = part_of(page, "<nav class=\"thumbs\">", "</nav>");
    // First on the page, after the summary.
    EXPECT_LT(page.find("<nav class=\"thumbs\">"), page.find("<article"));
    EXPECT_GT(page.find("<nav class=\"thumbs\">"), page.find("<p class=\"summary\">"));
    EXPECT_EQ(attribute_values(thumbs, "href"), (std::vector<std::string>{"#rip-1", "#rip-2", "#rip-3"}));
    // The replayed frame where there is one, else the screen, a quarter of
    // its area.
    EXPECT_EQ(attribute_values(thumbs, "src"),
              (std::vector<std::string>{"ruin/replay.png", "koala/screen.png", "old/koala/screen.png"}));
    EXPECT_EQ(attribute_values(thumbs, "width"), (std::vector<std::string>{"192", "192", "192"}));
    EXPECT_EQ(attribute_values(thumbs, "height"), (std::vector<std::string>{"123", "136", "136"}));
    EXPECT_NE(thumbs.find("<span><bdi>old/koala</bdi></span>"), std::string::npos);
    // Every anchor is a card's id.
    std::vector<std::string> ids;
    for (const std::string& card : cards_of(page)) {
        ids.push_back(attribute_values(card, "id").at(0));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"rip-1", "rip-2", "rip-3"}));
    // The earlier runs' cards under their own heading, after the run's.
    EXPECT_LT(page.find("id=\"rip-2\""), page.find("<h2 class=\"earlier\" id=\"earlier\">From earlier runs</h2>"));
    EXPECT_LT(page.find("<h2 class=\"earlier\" id=\"earlier\">From earlier runs</h2>"), page.find("id=\"rip-3\""));
    EXPECT_NE(page.find("<p class=\"summary\">3 snapshots: 2 ripped, 1 refused; 1 rip of earlier runs</p>"),
              std::string::npos);
    EXPECT_TRUE(is_balanced(page));
    // A page without a rip has no thumbnails.
    EXPECT_EQ(rip_page({refused_card()}).find("<nav"), std::string::npos);
}

TEST(RipPage, RippedCardShowsItsPicturesTwiceTheirSize) {
    const std::string card = cards_of(rip_page({ripped_text_card()})).at(0);
    EXPECT_EQ(attribute_values(card, "src"),
              (std::vector<std::string>{"ruin/screen.png", "ruin/sprites.png", "ruin/font.png"}));
    EXPECT_EQ(attribute_values(card, "width"), (std::vector<std::string>{"768", "402", "290"}));
    EXPECT_EQ(attribute_values(card, "height"), (std::vector<std::string>{"544", "46", "290"}));
    EXPECT_EQ(
        attribute_values(card, "alt"),
        (std::vector<std::string>{"Screen of games/ruin.vsf", "Sprites of games/ruin.vsf", "Font of games/ruin.vsf"}));
    // Drawn pixel for pixel, not smoothed.
    EXPECT_NE(rip_page({}).find("img { image-rendering: pixelated;"), std::string::npos);
}

TEST(RipPage, TheSpritesCaptionSaysWhichAreOff) {
    struct caption_case {
        std::uint8_t enabled;
        std::string caption;
    };
    const caption_case cases[] = {
        {0xff, "<figcaption>Sprites</figcaption>"},
        {0x00, "<figcaption>Sprites (none enabled: all drawn faded)</figcaption>"},
        {0x29, "<figcaption>Sprites (enabled: 1, 4, 6; the others drawn faded)</figcaption>"},
    };
    for (const caption_case& row : cases) {
        SCOPED_TRACE(row.caption);
        rip_card card = ripped_text_card();
        card.enabled_sprites = row.enabled;
        EXPECT_NE(cards_of(rip_page({card})).at(0).find(row.caption), std::string::npos);
    }
}

TEST(RipPage, RippedCardGivesModeAndAddresses) {
    const std::string card = cards_of(rip_page({ripped_bitmap_card()})).at(0);
    EXPECT_NE(card.find("<dl class=\"facts\"><dt>Mode</dt><dd>multicolor bitmap</dd><dt>Bank</dt><dd>$4000</dd>"
                        "<dt>Bitmap</dt><dd>$6000</dd><dt>Screen</dt><dd>$5c00</dd><dt>Font</dt><dd>$5000</dd></dl>"),
              std::string::npos);
}

TEST(RipPage, TheFramesOwnPicturesStandAmongTheFacts) {
    rip_card split = ripped_bitmap_card();
    split.frame_pictures = {"hires bitmap, rows 0-11", "standard text, rows 12-24 <&>"};
    const std::string card = cards_of(rip_page({split})).at(0);
    EXPECT_NE(card.find("<dt>Font</dt><dd>$5000</dd><dt>In the frame</dt><dd>hires bitmap, rows 0-11; standard "
                        "text, rows 12-24 &lt;&amp;&gt;</dd></dl>"),
              std::string::npos)
        << card;
}

TEST(RipPage, RippedCardLinksEveryFileInOrder) {
    const rip_card ripped = ripped_text_card();
    const std::string card = cards_of(rip_page({ripped})).at(0);
    const std::vector<std::string> links = attribute_values(card, "href");
    // The pictures are links to themselves too; the file list comes after.
    std::vector<std::string> listed(links.end() - static_cast<std::ptrdiff_t>(ripped.files.size()), links.end());
    std::vector<std::string> expected;
    for (const std::string& file : ripped.files) {
        expected.push_back("ruin/" + file);
    }
    EXPECT_EQ(listed, expected);
    EXPECT_NE(card.find("<li><a href=\"ruin/rip.json\"><bdi>rip.json</bdi></a></li>"), std::string::npos);
    EXPECT_NE(card.find("<h3>Files in <bdi>ruin/</bdi></h3>\n<ul class=\"files\">\n<li><a href=\"ruin/screen.png\">"),
              std::string::npos);
}

TEST(RipPage, PictureNotAmongTheFilesIsNotShown) {
    rip_card card = ripped_bitmap_card();
    EXPECT_EQ(attribute_values(cards_of(rip_page({card})).at(0), "src"),
              (std::vector<std::string>{"koala/screen.png", "koala/sprites.png"}));
    card.files = {"rip.json"};
    const std::string shown = cards_of(rip_page({card})).at(0);
    EXPECT_TRUE(attribute_values(shown, "src").empty());
    EXPECT_EQ(attribute_values(shown, "href"), (std::vector<std::string>{"koala/rip.json"}));
}

TEST(RipPage, RefusedAndSkippedInputsAreListedApartWithTheirReasons) {
    const rip_card refused = {.input = "bad<1>.vsf",
                              .folder = "",
                              .is_ripped = false,
                              .reason = "not a VICE snapshot: \"<b>\"",
                              .mode = "",
                              .files = {},
                              .frame_pictures = {},
                              .notes = {"a note & more"}};
    rip_card skipped = refused_card();
    skipped.is_skipped = true;
    const std::string page = rip_page({refused, ripped_text_card(), skipped});
    EXPECT_EQ(cards_of(page).size(), 1u);
    EXPECT_EQ(part_of(page, "<section class=\"refused\"", "</section>"),
              "<section class=\"refused\" id=\"refused\">\n<h2>Refused (1)</h2>\n<ul>\n"
              "<li><bdi>bad&lt;1&gt;.vsf</bdi>: <bdi>not a VICE snapshot: &quot;&lt;b&gt;&quot;</bdi>\n"
              "<ul class=\"notes\">\n<li><bdi>a note &amp; more</bdi></li>\n</ul>\n</li>\n</ul>\n</section>");
    EXPECT_EQ(part_of(page, "<section class=\"skipped\"", "</section>"),
              "<section class=\"skipped\" id=\"skipped\">\n<h2>Skipped: snapshots of other machines (1)</h2>\n<ul>\n"
              "<li><bdi>plus4.vsf</bdi>: <bdi>machine &quot;PLUS4&quot; is not a C64</bdi></li>\n</ul>\n</section>");
    // Both before the cards, no picture among them.
    EXPECT_LT(page.find("<section class=\"skipped\""), page.find("<article"));
    EXPECT_EQ(attribute_values(part_of(page, "<section class=\"refused\"", "</section>"), "src").size(), 0u);
    EXPECT_NE(page.find("<p class=\"summary\">3 snapshots: 1 ripped, 1 refused, 1 skipped</p>\n<p class=\"jumps\">"
                        "<a href=\"#refused\">Refused (1)</a> \xc2\xb7 <a href=\"#skipped\">Skipped (1)</a></p>"),
              std::string::npos);
}

TEST(RipPage, HostileNamesArriveEscapedAndLinksEncoded) {
    rip_card card = ripped_bitmap_card();
    card.input = "<script>alert('x')</script>\"&amp;\n\xff.vsf";
    card.folder = "dir #1/100% ?";
    card.files = {"screen.png", "a&b\".spr", "rip.json"};
    card.notes = {"<img src=x onerror=alert(1)>"};
    const std::string page = rip_page({card});
    EXPECT_EQ(count_of(page, "<script"), 0u);
    EXPECT_EQ(count_of(page, "<img src=x"), 0u);
    EXPECT_TRUE(is_balanced(page));
    EXPECT_NE(page.find("<h2><bdi>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;&amp;amp;\\x0a\xef\xbf\xbd.vsf"
                        "</bdi></h2>"),
              std::string::npos);
    EXPECT_NE(page.find("<li><bdi>&lt;img src=x onerror=alert(1)&gt;</bdi></li>"), std::string::npos);
    // The thumbnail, then the card.
    EXPECT_EQ(attribute_values(page, "src"),
              (std::vector<std::string>{"dir%20%231/100%25%20%3F/screen.png", "dir%20%231/100%25%20%3F/screen.png"}));
    EXPECT_EQ(
        attribute_values(page, "href"),
        (std::vector<std::string>{"#rip-1", "dir%20%231/100%25%20%3F/screen.png", "dir%20%231/100%25%20%3F/screen.png",
                                  "dir%20%231/100%25%20%3F/a%26b%22.spr", "dir%20%231/100%25%20%3F/rip.json"}));
    EXPECT_NE(page.find("<span><bdi>dir #1/100% ?</bdi></span>"), std::string::npos);
    EXPECT_NE(page.find("<bdi>a&amp;b&quot;.spr</bdi>"), std::string::npos);
}

}  // namespace
}  // namespace memlens
