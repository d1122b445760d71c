#include "rip/page/page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "common/hex_text.h"
#include "picture/file_render.h"
#include "picture/palette_choice.h"
#include "picture/sprite_sheet.h"
#include "rip/page/html_text.h"
#include "rip/page/link_path.h"

namespace memlens {

namespace {

// A picture file that a card shows, at its size in pixels. Pictures are
// shown at twice their size: one C64 pixel is too small to see on a PC
// screen, and an exact factor with pixelated scaling keeps every pixel a
// sharp square.
struct card_picture {
    std::string_view file;
    std::size_t width = 0;
    std::size_t height = 0;
    std::string_view caption;
    std::string_view css_class;
};

constexpr std::size_t shown_scale = 2;
// 16 x 16 cells of 8 x 8 pixels with a line of one pixel between and around.
constexpr std::size_t character_set_sheet_side = 16 * 8 + 17;

// The screen pictures' sizes are the card's: the frame of the chip's standard.
constexpr card_picture screen_picture{"screen.png", 0, 0, "Screen", "screen"};
constexpr card_picture drawn_frame_picture{"drawn.png", 0, 0, "Frame VICE drew", "screen drawn"};
constexpr card_picture replay_picture{"replay.png", 0, 0, "Frame replayed", "screen replayed"};
constexpr card_picture sprites_in_frame_picture{"sprites-in-frame.png", 0, 0, "Sprites in the frame", "sprites"};
constexpr card_picture detail_pictures[] = {
    {"sprites.png", sprite_set_width, sprite_set_height, "Sprites", "sprites"},
    {"font.png", character_set_sheet_side, character_set_sheet_side, "Font", "font"},
};

// Kept short and without external fonts, so the page looks the same
// offline. The grid takes as many 800-pixel columns as the window has room
// for and one narrower column on a small window, where pictures shrink
// with it (height: auto keeps their shape, the width and height attributes
// reserve the room before they load).
constexpr std::string_view page_style = R"(
:root { color-scheme: light; font-family: system-ui, sans-serif; color: #1d1d24; background: #e9e9ef; }
body { margin: 0 auto; padding: 1rem; max-width: 1700px; }
h1 { margin: 0.2rem 0; font-size: 1.6rem; }
.summary { margin: 0 0 0.3rem; }
.jumps { margin: 0 0 0.3rem; }
header { margin-bottom: 0.8rem; }
.cards { display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(min(100%, 800px), 1fr)); }
.card { background: #fff; border: 1px solid #c8c8d4; border-radius: 6px; padding: 1rem; min-width: 0; }
.card h2 { margin: 0 0 0.6rem; font-size: 1.1rem; overflow-wrap: anywhere; }
.reason { color: #b3261e; overflow-wrap: anywhere; }
img { image-rendering: pixelated; max-width: 100%; height: auto; display: block; }
figure { margin: 0; }
figcaption { font-size: 0.85rem; color: #55556a; margin-top: 0.2rem; }
.frames { display: flex; gap: 0.5rem; align-items: flex-start; }
.frames figure { flex: 1 1 0; min-width: 0; }
.details { display: flex; flex-wrap: wrap; gap: 1rem; align-items: flex-start; margin-top: 0.8rem; }
.facts { display: grid; grid-template-columns: auto auto; gap: 0.1rem 0.8rem; margin: 0; }
.facts dt { color: #55556a; }
.facts dd { margin: 0; font-family: ui-monospace, monospace; }
.notes { color: #7a4b00; overflow-wrap: anywhere; }
.card h3 { margin: 0.8rem 0 0.2rem; font-size: 0.95rem; font-weight: 600; overflow-wrap: anywhere; }
.files { margin-top: 0; columns: 14rem; padding-left: 1.2rem; overflow-wrap: anywhere; }
footer { margin-top: 1rem; font-size: 0.85rem; color: #55556a; }
.thumbs { display: grid; gap: 0.5rem; grid-template-columns: repeat(auto-fill, minmax(192px, 1fr)); margin-bottom: 1rem; }
.thumb { display: block; background: #fff; border: 1px solid #c8c8d4; border-radius: 4px; padding: 4px; color: inherit; text-decoration: none; min-width: 0; }
.thumb:hover, .thumb:focus { border-color: #1d1d24; }
.thumb img { image-rendering: auto; width: 100%; }
.thumb span { display: block; font-size: 0.8rem; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
section.refused, section.skipped { background: #fff; border: 1px solid #c8c8d4; border-radius: 6px; padding: 0.5rem 1rem; margin-bottom: 1rem; overflow-wrap: anywhere; }
sectionsection h2, h2.earlier { font-size: 1.1rem; margin: 0.4rem 0; }
.card:target { outline: 3px solid #3b5bdb; }
)";

std::string file_path(const rip_card& card, std::string_view file) {
    if (card.folder.empty()) {
        return std::string(file);
    }
    return card.folder + "/" + std::string(file);
}

bool lists_file(const rip_card& card, std::string_view file) {
    for (const std::string& each : card.files) {
        if (each == file) {
            return true;
        }
    }
    return false;
}

// "Sprites", and which of them are off when some are: sprites.png draws
// those faded.
std::string sprites_caption(const rip_card& card) {
    if (card.enabled_sprites == 0xff) {
        return "Sprites";
    }
    if (card.enabled_sprites == 0) {
        return "Sprites (none enabled: all drawn faded)";
    }
    std::string enabled;
    for (unsigned n = 0; n < 8; ++n) {
        if ((card.enabled_sprites & (1u << n)) != 0) {
            enabled += (enabled.empty() ? "" : ", ") + std::to_string(n + 1);
        }
    }
    return "Sprites (enabled: " + enabled + "; the others drawn faded)";
}

std::string picture_html(const rip_card& card, const card_picture& picture) {
    // The browser fetches a card's pictures as it scrolls near them: a page
    // of thousands of cards opens at once.
    const std::string source = html_escaped(link_path(file_path(card, picture.file)));
    // A picture drawn larger (--scale) is shown at its own size, so that a
    // pixel of the file stays a whole number of pixels of the screen.
    const std::size_t shown = std::max(shown_scale, card.scale);
    const std::string caption = picture.file == "sprites.png" ? sprites_caption(card) : std::string(picture.caption);
    return "<figure class=\"" + std::string(picture.css_class) + "\"><a href=\"" + source + "\"><img src=\"" + source +
           "\" loading=\"lazy\" width=\"" + std::to_string(picture.width * shown) + "\" height=\"" +
           std::to_string(picture.height * shown) + "\" alt=\"" + std::string(picture.caption) + " of " +
           html_escaped(card.input) + "\"></a><figcaption>" + caption + "</figcaption></figure>\n";
}

std::string facts_html(const rip_card& card) {
    const auto fact = [](std::string_view name, const std::string& value) {
        return "<dt>" + std::string(name) + "</dt><dd>" + value + "</dd>";
    };
    // The frame's own pictures, which the instant's mode does not tell.
    std::string frame;
    for (const std::string& picture : card.frame_pictures) {
        frame += (frame.empty() ? "" : "; ") + html_escaped(picture);
    }
    return "<dl class=\"facts\">" + fact("Mode", html_escaped(card.mode)) + fact("Bank", c64_address_text(card.bank)) +
           fact("Bitmap", c64_address_text(card.bitmap)) + fact("Screen", c64_address_text(card.screen)) +
           fact("Font", c64_address_text(card.character_set)) + (frame.empty() ? "" : fact("In the frame", frame)) +
           "</dl>\n";
}

std::string notes_html(const rip_card& card) {
    if (card.notes.empty()) {
        return "";
    }
    std::string html = "<ul class=\"notes\">\n";
    for (const std::string& note : card.notes) {
        html += "<li><bdi>" + html_escaped(note) + "</bdi></li>\n";
    }
    return html + "</ul>\n";
}

std::string files_html(const rip_card& card) {
    if (card.files.empty()) {
        return "";
    }
    // The folder is named, so a reader knows where the files are without
    // following a link.
    std::string html = card.folder.empty() ? "" : "<h3>Files in <bdi>" + html_escaped(card.folder) + "/</bdi></h3>\n";
    html += "<ul class=\"files\">\n";
    for (const std::string& file : card.files) {
        html += "<li><a href=\"" + html_escaped(link_path(file_path(card, file))) + "\"><bdi>" + html_escaped(file) +
                "</bdi></a></li>\n";
    }
    return html + "</ul>\n";
}

// The animation (frames.png) when `is_frame`, or the sprite and
// character set animations.
std::string animation_pictures_html(const rip_card& card, bool is_frame) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> captions = {{
        {"frames.png", "Frames replayed after it"},
        {"sprite-animations.png", "Sprite animations"},
        {"font-animation.png", "Characters that change"},
    }};
    std::string html;
    for (const rip_card::sized_picture& picture : card.animation_pictures) {
        if ((picture.file == captions[0].first) != is_frame || lists_file(card, picture.file) == false) {
            continue;
        }
        const auto caption = std::find_if(captions.begin(), captions.end(),
                                          [&](const auto& each) { return each.first == picture.file; });
        if (caption != captions.end()) {
            html += picture_html(card, {picture.file, picture.width, picture.height, caption->second,
                                        is_frame ? "screen animated" : "sprites"});
        }
    }
    return html;
}

// Names go into <bdi>, so that a name written right to left, or holding a
// direction override, turns only itself around and not the card's text.
std::string card_html(const rip_card& card, const std::string& anchor) {
    std::string html =
        "<article class=\"card ripped\" id=\"" + anchor + "\">\n<h2><bdi>" + html_escaped(card.input) + "</bdi></h2>\n";
    // The frame VICE drew and the replayed one stand beside the picture of
    // the instant, all in the frame's size, so that a difference shows at a
    // glance.
    const auto framed = [&](card_picture picture, std::size_t width, std::size_t height) {
        picture.width = width;
        picture.height = height;
        return picture_html(card, picture);
    };
    const bool shows_drawn_frame = lists_file(card, drawn_frame_picture.file);
    const bool shows_replay = lists_file(card, replay_picture.file);
    const bool shows_frames = shows_drawn_frame || shows_replay;
    if (shows_frames) {
        html += "<div class=\"frames\">\n";
    }
    if (lists_file(card, screen_picture.file)) {
        html += framed(screen_picture, card.screen_width, card.screen_height);
    }
    if (shows_drawn_frame) {
        html += framed(drawn_frame_picture, card.screen_width, card.screen_height);
    }
    if (shows_replay) {
        html += framed(replay_picture, card.replay_width, card.replay_height);
    }
    html += animation_pictures_html(card, true);
    if (shows_frames) {
        html += "</div>\n";
    }
    html += "<div class=\"details\">\n" + facts_html(card);
    for (const card_picture& picture : detail_pictures) {
        if (lists_file(card, picture.file)) {
            html += picture_html(card, picture);
        }
    }
    if (lists_file(card, sprites_in_frame_picture.file) && card.sprites_in_frame > 0) {
        const std::size_t columns = std::min(card.sprites_in_frame, sprites_in_frame_columns);
        html += framed(sprites_in_frame_picture, sprite_sheet_width(columns),
                       sprite_sheet_height(card.sprites_in_frame, columns));
    }
    html += animation_pictures_html(card, false);
    return html + "</div>\n" + notes_html(card) + files_html(card) + "</article>\n";
}

std::string count_text(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The run's inputs and what they came to; the folders of earlier runs
// after them.
std::string summary_text(const std::vector<rip_card>& cards) {
    std::size_t inputs = 0;
    std::size_t ripped = 0;
    std::size_t skipped = 0;
    std::size_t earlier = 0;
    for (const rip_card& card : cards) {
        if (card.is_earlier) {
            ++earlier;
            continue;
        }
        ++inputs;
        ripped += card.is_ripped ? 1 : 0;
        skipped += card.is_skipped ? 1 : 0;
    }
    std::string text = count_text(inputs, "snapshot", "snapshots") + ": " + std::to_string(ripped) + " ripped, " +
                       std::to_string(inputs - ripped - skipped) + " refused";
    if (skipped > 0) {
        text += ", " + std::to_string(skipped) + " skipped";
    }
    if (earlier > 0) {
        text += "; " + count_text(earlier, "rip", "rips") + " of earlier runs";
    }
    return text;
}

// The picture a thumbnail shows: the frame as the machine drew it when the
// replay ran, else the picture of the instant.
std::string_view thumbnail_file(const rip_card& card) {
    if (lists_file(card, replay_picture.file)) {
        return replay_picture.file;
    }
    return screen_picture.file;
}

// A thumbnail is a quarter of a screen picture's area, scaled smoothly.
constexpr std::size_t thumbnail_width = 192;

std::string thumbnail_html(const rip_card& card, const std::string& anchor) {
    const std::string_view file = thumbnail_file(card);
    const bool is_replay = file == replay_picture.file;
    const std::size_t width = is_replay ? card.replay_width : card.screen_width;
    const std::size_t height = is_replay ? card.replay_height : card.screen_height;
    std::string html = "<a class=\"thumb\" href=\"#" + anchor + "\">";
    if (lists_file(card, file)) {
        html += "<img src=\"" + html_escaped(link_path(file_path(card, file))) + "\" loading=\"lazy\" width=\"" +
                std::to_string(thumbnail_width) + "\" height=\"" +
                std::to_string(height * thumbnail_width / std::max<std::size_t>(width, 1)) + "\" alt=\"\">";
    }
    return html + "<span><bdi>" + html_escaped(card.folder.empty() ? card.input : card.folder) + "</bdi></span></a>\n";
}

// A refused or skipped input, one item of its list.
std::string listed_input_html(const rip_card& card) {
    std::string html = "<li><bdi>" + html_escaped(card.input) + "</bdi>: <bdi>" + html_escaped(card.reason) + "</bdi>";
    if (card.notes.empty() == false) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) of a
        // literal prepended to the returned string.
        html += '\n';
        html += notes_html(card);
    }
    return html + "</li>\n";
}

// Links from the header to the parts below the thumbnails, for those that
// are there.
std::string jumps_html(std::size_t refused, std::size_t skipped, std::size_t earlier) {
    std::vector<std::string> jumps;
    if (refused > 0) {
        jumps.push_back("<a href=\"#refused\">Refused (" + std::to_string(refused) + ")</a>");
    }
    if (skipped > 0) {
        jumps.push_back("<a href=\"#skipped\">Skipped (" + std::to_string(skipped) + ")</a>");
    }
    if (earlier > 0) {
        jumps.push_back("<a href=\"#earlier\">From earlier runs (" + std::to_string(earlier) + ")</a>");
    }
    if (jumps.empty()) {
        return "";
    }
    std::string html = "<p class=\"jumps\">";
    for (std::size_t n = 0; n < jumps.size(); ++n) {
        html += (n == 0 ? "" : " \xc2\xb7 ") + jumps[n];
    }
    return html + "</p>\n";
}

std::string input_list_html(const std::vector<const rip_card*>& cards, std::string_view css_class,
                            std::string_view heading) {
    if (cards.empty()) {
        return "";
    }
    std::string html = "<section class=\"" + std::string(css_class) + "\" id=\"" + std::string(css_class) +
                       "\">\n<h2>" + std::string(heading) + " (" + std::to_string(cards.size()) + ")</h2>\n<ul>\n";
    for (const rip_card* card : cards) {
        html += listed_input_html(*card);
    }
    return html + "</ul>\n</section>\n";
}

}  // namespace

std::string rip_page(const std::vector<rip_card>& cards, const std::string& palette_description) {
    const std::string summary = summary_text(cards);
    std::vector<const rip_card*> ripped;
    std::vector<const rip_card*> earlier;
    std::vector<const rip_card*> refused;
    std::vector<const rip_card*> skipped;
    for (const rip_card& card : cards) {
        if (card.is_earlier) {
            earlier.push_back(&card);
        } else if (card.is_ripped) {
            ripped.push_back(&card);
        } else {
            (card.is_skipped ? skipped : refused).push_back(&card);
        }
    }
    std::vector<const rip_card*> shown = ripped;
    shown.insert(shown.end(), earlier.begin(), earlier.end());
    std::vector<std::string> anchors;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        anchors.push_back("rip-" + std::to_string(n + 1));
    }
    std::string html = std::string(page_head) + summary + "</title>\n<style>" + std::string(page_style) +
                       "</style>\n</head>\n<body>\n<header>\n<h1>memlens-rip</h1>\n<p class=\"summary\">" + summary +
                       "</p>\n" + jumps_html(refused.size(), skipped.size(), earlier.size()) + "</header>\n";
    if (shown.empty() == false) {
        html += "<nav class=\"thumbs\">\n";
        for (std::size_t n = 0; n < shown.size(); ++n) {
            html += thumbnail_html(*shown[n], anchors[n]);
        }
        html += "</nav>\n";
    }
    html += input_list_html(refused, "refused", "Refused");
    html += input_list_html(skipped, "skipped", "Skipped: snapshots of other machines");
    if (ripped.empty() == false) {
        html += "<main class=\"cards\">\n";
        for (std::size_t n = 0; n < ripped.size(); ++n) {
            html += card_html(*ripped[n], anchors[n]);
        }
        html += "</main>\n";
    }
    if (earlier.empty() == false) {
        html += "<h2 class=\"earlier\" id=\"earlier\">From earlier runs</h2>\n<div class=\"cards\">\n";
        for (std::size_t n = 0; n < earlier.size(); ++n) {
            html += card_html(*earlier[n], anchors[ripped.size() + n]);
        }
        html += "</div>\n";
    }
    return html + "<footer>Colours of " + html_escaped(palette_description) + ".</footer>\n</body>\n</html>\n";
}

std::string rip_page(const std::vector<rip_card>& cards) {
    return rip_page(cards, default_palette().description);
}

}  // namespace memlens
