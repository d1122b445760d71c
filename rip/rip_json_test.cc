// rip.json is written a value at a time, holding no document; its text is
// the one the JSON library lays out for the same values (indented by two,
// keys in order, names not UTF-8 as U+FFFD), and its list of files is read
// back from the parser's events alone.
#include "rip/rip_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rip/animation_rip.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

// The library's own layout of what it parses of `text`.
std::string library_layout(const std::string& text) {
    return nlohmann::ordered_json::parse(text).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
           "\n";
}

TEST(RipJson, TheTextIsTheLibrarysLayoutOfItsValues) {
    c64_snapshot snapshot;
    snapshot.header.machine = "C64SC";
    snapshot.model = vic_model::mos6569r3;
    snapshot.vic_registers[0x15] = 0x5a;
    video_state video{};
    video.addr_screen = 0x0400;
    frame_replay replayed;
    replayed.frame = indexed_image(384, 272, 6);
    sprite_in_frame sprite;
    sprite.address = 0x2040;
    replayed.sprites_in_frame = {sprite, sprite};
    frame_replay fallen;
    fallen.fallback_reason = "no CIA1 record";
    animation_summary animation;
    animation.frames_asked = 50;
    animation.frames = 12;
    animation.distinct = 3;
    animation.loop = 4;
    animation.end_reason = "the CPU met a JAM";
    animation.sprite_images = {{.image = sprite, .sprites = 0x05, .frames = {{1, 3}, {7, 12}}}};
    animation.sprite_animations = {{.sprite = 2,
                                    .band = 1,
                                    .first_line = 50,
                                    .last_line = 70,
                                    .runs = {{.image = 0, .from_frame = 1, .frames = 3}},
                                    .file = "a.png"},
                                   {.sprite = 3, .band = 0, .first_line = 1, .last_line = 2, .runs = {}, .file = ""}};
    animation.character_animations = {
        {.character_set = 0x3000, .code = 65, .runs = {{.rows = {1, 2, 3}, .from_frame = 2, .frames = 5}}}};
    animation_summary quiet;
    struct json_case {
        const char* name;
        rip_json_fields fields;
    };
    const json_case cases[] = {
        {"nothing listed", {.input = "g.vsf", .mode = "standard text", .files = {}, .notes = {}}},
        {"files, notes and a replay",
         {.input = "in/g\xff\".vsf",
          .mode = "multicolor bitmap",
          .has_drawn_frame = true,
          .palette = "colodore",
          .files = {{"screen.png", 1234}, {"g\xff-koala.kla", 10003}},
          .notes = {"a note", "a \"quoted\" one\n"},
          .replay = &replayed}},
        {"a replay that fell back",
         {.input = "g.vsf", .mode = "standard text", .files = {}, .notes = {}, .replay = &fallen}},
        {"an animation",
         {.input = "g.vsf",
          .mode = "standard text",
          .files = {},
          .notes = {},
          .replay = &replayed,
          .animation = &animation}},
        {"an animation that found nothing",
         {.input = "g.vsf",
          .mode = "standard text",
          .files = {},
          .notes = {},
          .replay = &replayed,
          .animation = &quiet}},
    };
    for (const json_case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string text = rip_json_text(snapshot, video, each.fields);
        EXPECT_EQ(text, library_layout(text));
    }
}

TEST(RipJson, TheListedFilesAreReadBackAsStored) {
    struct listing_case {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    const listing_case cases[] = {
        {"two files",
         R"({"input": "x", "files": [{"name": "a.png", "bytes": 1}, {"bytes": 2, "name": "b"}]})",
         {"a.png", "b"}},
        {"names elsewhere are not files",
         R"({"sprites": [{"name": "no"}], "files": [{"name": "yes", "more": {"name": "no"}}], "notes": ["no"]})",
         {"yes"}},
        {"files that are no list", R"({"files": {"name": "no"}})", {}},
        {"no JSON", R"({"files": [{"name": "a"})", {}},
        {"a list at the top", R"([{"files": [{"name": "no"}]}])", {}},
    };
    for (const listing_case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(rip_json_listed_files(each.text), each.names);
    }
    EXPECT_EQ(rip_json_stored_name("g\xff.png"), "g\xef\xbf\xbd.png");
}

}  // namespace
}  // namespace memlens
