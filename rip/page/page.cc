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
.summary { margin: 0 0 1rem; }
.cards { display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(min(100%, 800px), 1fr)); }
.card { background: #fff; border: 1px solid #c8c8d4; border-radius: 6px; padding: 1rem; min-width: 0; }
.card h2 { margin: 0 0 0.6rem; font-size: 1.1rem; overflow-wrap: anywhere; }
.refused { border-color: #b3261e; }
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

std::string picture_html(const rip_card& card, const card_picture& picture) {
    const std::string source = html_escaped(link_path(file_path(card, picture.file)));
    return "<figure class=\"" + std::string(picture.css_class) + "\"><a href=\"" + source + "\"><img src=\"" + source +
           "\" width=\"" + std::to_string(picture.width * shown_scale) + "\" height=\"" +
           std::to_string(picture.height * shown_scale) + "\" alt=\"" + std::string(picture.caption) + " of " +
           html_escaped(card.input) + "\"></a><figcaption>" + std::string(picture.caption) + "</figcaption></figure>\n";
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
std::string card_html(const rip_card& card) {
    std::string html = std::string("<article class=\"card ") + (card.is_ripped ? "ripped" : "refused") +
                       "\">\n<h2><bdi>" + html_escaped(card.input) + "</bdi></h2>\n";
    if (card.is_ripped == false) {
        html += "<p class=\"reason\">Refused: <bdi>" + html_escaped(card.reason) + "</bdi></p>\n";
        return html + notes_html(card) + files_html(card) + "</article>\n";
    }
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

std::string summary_text(const std::vector<rip_card>& cards) {
    std::size_t ripped = 0;
    for (const rip_card& card : cards) {
        if (card.is_ripped) {
            ++ripped;
        }
    }
    return count_text(cards.size(), "snapshot", "snapshots") + ": " + std::to_string(ripped) + " ripped, " +
           std::to_string(cards.size() - ripped) + " refused";
}

}  // namespace

std::string rip_page(const std::vector<rip_card>& cards, const std::string& palette_description) {
    const std::string summary = summary_text(cards);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>memlens-rip: " +
        summary + "</title>\n<style>" + std::string(page_style) +
        "</style>\n</head>\n<body>\n<header>\n<h1>memlens-rip</h1>\n<p class=\"summary\">" + summary +
        "</p>\n</header>\n<main class=\"cards\">\n";
    for (const rip_card& card : cards) {
        html += card_html(card);
    }
    return html + "</main>\n<footer>Colours of " + html_escaped(palette_description) + ".</footer>\n</body>\n</html>\n";
}

std::string rip_page(const std::vector<rip_card>& cards) {
    return rip_page(cards, default_palette().description);
}

}  // namespace memlens
