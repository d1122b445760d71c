#include "rip/rip_json.h"

#include <nlohmann/json.hpp>

#include "common/vic_registers.h"
#include "common/vice_format.h"

namespace memlens {

namespace {

int color_of(std::uint8_t value) {
    return value & 0x0f;
}

// ordered_json keeps the keys in the order a reader of the file expects
// them, the order they are set in.
using json = nlohmann::ordered_json;

json replay_object(const frame_replay* replay) {
    json object;
    const bool is_replayed = replay != nullptr && replay->frame.has_value();
    object["replayed"] = is_replayed;
    if (replay == nullptr || replay->frame.has_value()) {
        object["fallback"] = nullptr;
    } else {
        object["fallback"] = replay->fallback_reason;
    }
    // The chip the frame was replayed as, which an x64 snapshot's timing
    // gives where the snapshot's own "chip" is null.
    if (is_replayed) {
        object["chip"] = vic_model_name(replay->model);
        object["standard"] = standard_name(standard_of(replay->model));
    } else {
        object["chip"] = nullptr;
        object["standard"] = nullptr;
    }
    return object;
}

json animation_object(const animation_summary* animation) {
    if (animation == nullptr) {
        return nullptr;
    }
    json object;
    object["frames_asked"] = animation->frames_asked;
    object["frames"] = animation->frames;
    object["distinct"] = animation->distinct;
    object["loop"] = animation->loop.has_value() ? json(*animation->loop) : json(nullptr);
    object["ended_early"] = animation->end_reason.empty() == false;
    object["end_reason"] = animation->end_reason.empty() ? json(nullptr) : json(animation->end_reason);
    json images = json::array();
    for (const animated_sprite_image& each : animation->sprite_images) {
        json image;
        image["address"] = each.image.address;
        image["color"] = color_of(each.image.color);
        image["multicolor"] = each.image.is_multicolor;
        image["multicolors"] = {color_of(each.image.multicolor_0), color_of(each.image.multicolor_1)};
        image["expand_x"] = each.image.is_wide;
        image["expand_y"] = each.image.is_tall;
        json sprites = json::array();
        for (unsigned n = 0; n < 8; ++n) {
            if (((each.sprites >> n) & 1) != 0) {
                sprites.push_back(n + 1);
            }
        }
        image["sprites"] = sprites;
        json frames = json::array();
        for (const auto& [first, last] : each.frames) {
            frames.push_back({first, last});
        }
        image["frames"] = frames;
        images.push_back(image);
    }
    object["sprite_images"] = images;
    json animations = json::array();
    for (const sprite_animation& each : animation->sprite_animations) {
        json entry;
        entry["sprite"] = each.sprite + 1;
        entry["band"] = each.band;
        entry["lines"] = {each.first_line, each.last_line};
        json runs = json::array();
        for (const image_run& run : each.runs) {
            runs.push_back({{"image", run.image}, {"from_frame", run.from_frame}, {"frames", run.frames}});
        }
        entry["sequence"] = runs;
        entry["file"] = each.file.empty() ? json(nullptr) : json(each.file);
        animations.push_back(entry);
    }
    object["sprite_animations"] = animations;
    json characters = json::array();
    for (const character_animation& each : animation->character_animations) {
        json entry;
        entry["font"] = each.font;
        entry["code"] = each.code;
        json runs = json::array();
        for (const glyph_run& run : each.runs) {
            json glyph = json::array();
            for (const std::uint8_t byte : run.glyph) {
                glyph.push_back(byte);
            }
            runs.push_back({{"glyph", glyph}, {"from_frame", run.from_frame}, {"frames", run.frames}});
        }
        entry["glyphs"] = runs;
        characters.push_back(entry);
    }
    object["character_animations"] = characters;
    return object;
}

json sprites_in_frame(const frame_replay* replay) {
    json sprites = json::array();
    if (replay == nullptr || replay->frame.has_value() == false) {
        return sprites;
    }
    for (const sprite_in_frame& shown : replay->sprites_in_frame) {
        json sprite;
        sprite["address"] = shown.address;
        sprite["color"] = color_of(shown.color);
        sprite["multicolor"] = shown.is_multicolor;
        sprite["multicolors"] = {color_of(shown.multicolor_0), color_of(shown.multicolor_1)};
        sprite["expand_x"] = shown.is_wide;
        sprite["expand_y"] = shown.is_tall;
        sprite["first_line"] = shown.first_line;
        sprite["last_line"] = shown.last_line;
        sprites.push_back(sprite);
    }
    return sprites;
}

json regions_array(const std::vector<listed_region>* regions) {
    json array = json::array();
    if (regions == nullptr) {
        return array;
    }
    for (const listed_region& listed : *regions) {
        const frame_region& region = listed.region;
        json object;
        object["first_line"] = region.first_line;
        object["last_line"] = region.last_line;
        object["rows"] = {region.first_row, region.last_row};
        object["mode"] = listed.mode;
        object["bank"] = region.setup.bank;
        object["screen"] = region.setup.screen;
        if (region.setup.is_bitmap) {
            object["bitmap"] = region.setup.data;
        } else {
            object["font"] = region.setup.data;
        }
        object["files"] = listed.files;
        array.push_back(object);
    }
    return array;
}

}  // namespace

std::string rip_json_text(const c64_snapshot& snapshot, const video_state& video, const rip_json_fields& fields) {
    const auto& registers = snapshot.vic_registers;
    const snapshot_header& header = snapshot.header;
    json document;
    document["input"] = fields.input;
    document["machine"] = header.machine;
    document["format"] = vice_format::version_text(header.format_major, header.format_minor);
    if (header.version.has_value()) {
        document["vice_version"] = vice_version_text(*header.version);
    } else {
        document["vice_version"] = nullptr;
    }
    if (snapshot.model.has_value()) {
        document["chip"] = vic_model_name(*snapshot.model);
    } else {
        document["chip"] = nullptr;
    }
    document["standard"] = standard_name(standard_of(snapshot));
    document["drawn_frame"] = fields.has_drawn_frame;
    document["mode"] = fields.mode;
    document["addresses"] = {{"bank", video.addr_vicbank},
                             {"bitmap", video.addr_bitmap},
                             {"screen", video.addr_screen},
                             {"font", video.addr_font}};
    document["border"] = color_of(registers[border_color_register]);
    json background = json::array();
    for (std::size_t n = 0; n < 4; ++n) {
        background.push_back(color_of(registers[background_color_register + n]));
    }
    document["background"] = background;
    document["sprite_multicolor"] = {color_of(registers[sprite_multicolor_0_register]),
                                     color_of(registers[sprite_multicolor_0_register + 1])};
    json sprites = json::array();
    for (unsigned n = 0; n < 8; ++n) {
        const auto bit = static_cast<std::uint8_t>(1u << n);
        const auto is_set = [&](std::size_t reg) {
            return (registers[reg] & bit) != 0;
        };
        json sprite;
        sprite["number"] = n + 1;
        sprite["enabled"] = is_set(sprite_enable_register);
        sprite["x"] = registers[2 * n] + (is_set(sprite_x_msb_register) ? 256 : 0);
        sprite["y"] = registers[2 * n + 1];
        sprite["color"] = color_of(registers[sprite_color_register + n]);
        sprite["multicolor"] = is_set(sprite_multicolor_register);
        sprite["expand_x"] = is_set(sprite_x_expand_register);
        sprite["expand_y"] = is_set(sprite_y_expand_register);
        sprite["behind_foreground"] = is_set(sprite_priority_register);
        sprite["pointer"] = video.sprite_pointer[n];
        sprite["address"] = video.value_sprite_memory[n];
        sprites.push_back(sprite);
    }
    document["sprites"] = sprites;
    document["replay"] = replay_object(fields.replay);
    document["sprites_in_frame"] = sprites_in_frame(fields.replay);
    document["animation"] = animation_object(fields.animation);
    document["regions"] = regions_array(fields.regions);
    document["palette"] = fields.palette;
    json files = json::array();
    for (const auto& [name, size] : fields.files) {
        files.push_back({{"name", name}, {"bytes", size}});
    }
    document["files"] = files;
    document["notes"] = fields.notes;
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace memlens
