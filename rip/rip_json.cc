#include "rip/rip_json.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "c64/vic_registers.h"
#include "rip/json_text.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

int color_of(std::uint8_t value) {
    return value & 0x0f;
}

void put_replay(json_text& out, const frame_replay* replay) {
    out.begin_object();
    const bool is_replayed = replay != nullptr && replay->frame.has_value();
    out.key("replayed");
    out.value(is_replayed);
    out.key("fallback");
    if (replay == nullptr || replay->frame.has_value()) {
        out.null();
    } else {
        out.value(replay->fallback_reason);
    }
    // The chip the frame was replayed as, which an x64 snapshot's timing
    // gives where the snapshot's own "chip" is null.
    out.key("chip");
    out.optional_text(is_replayed ? std::optional<std::string>(vic_model_name(replay->model)) : std::nullopt);
    out.key("standard");
    out.optional_text(is_replayed ? std::optional<std::string>(standard_name(standard_of(replay->model)))
                                  : std::nullopt);
    out.end_object();
}

// The colours the bank sheet took, and which blocks it drew in multicolour.
void put_bank_sprites(json_text& out, const bank_sprite_look& look) {
    out.begin_object();
    out.key("colors");
    out.value(std::string(look.is_neutral ? "neutral" : "registers"));
    out.key("background");
    out.value(color_of(look.background));
    out.key("multicolor");
    out.begin_array();
    out.value(color_of(look.multicolor_1));
    out.value(color_of(look.multicolor_2));
    out.end_array();
    out.key("color");
    out.value(color_of(look.is_neutral ? neutral_color : look.other_blocks_color));
    out.key("multicolor_blocks");
    out.begin_array();
    for (std::size_t block = 0; block < look.is_multicolor.size(); ++block) {
        if (look.is_multicolor[block]) {
            out.value(block);
        }
    }
    out.end_array();
    out.end_object();
}

// A shown sprite image's fields: its address, colours and expansion.
void put_sprite_image(json_text& out, const sprite_in_frame& image) {
    out.key("address");
    out.value(image.address);
    out.key("color");
    out.value(color_of(image.color));
    out.key("multicolor");
    out.value(image.is_multicolor);
    out.key("multicolors");
    out.begin_array();
    out.value(color_of(image.multicolor_0));
    out.value(color_of(image.multicolor_1));
    out.end_array();
    out.key("expand_x");
    out.value(image.is_wide);
    out.key("expand_y");
    out.value(image.is_tall);
}

void put_sprites_in_frame(json_text& out, const frame_replay* replay) {
    out.begin_array();
    if (replay != nullptr && replay->frame.has_value()) {
        for (const sprite_in_frame& shown : replay->sprites_in_frame) {
            out.begin_object();
            put_sprite_image(out, shown);
            out.key("first_line");
            out.value(shown.first_line);
            out.key("last_line");
            out.value(shown.last_line);
            out.end_object();
        }
    }
    out.end_array();
}

void put_animation(json_text& out, const animation_summary* animation) {
    if (animation == nullptr) {
        out.null();
        return;
    }
    out.begin_object();
    out.key("frames_asked");
    out.value(animation->frames_asked);
    out.key("frames");
    out.value(animation->frames);
    out.key("distinct");
    out.value(animation->distinct);
    out.key("loop");
    if (animation->loop.has_value()) {
        out.value(*animation->loop);
    } else {
        out.null();
    }
    out.key("ended_early");
    out.value(animation->end_reason.empty() == false);
    out.key("end_reason");
    out.optional_text(animation->end_reason.empty() ? std::nullopt : std::optional<std::string>(animation->end_reason));
    out.key("sprite_images");
    out.begin_array();
    for (const animated_sprite_image& each : animation->sprite_images) {
        out.begin_object();
        put_sprite_image(out, each.image);
        out.key("sprites");
        out.begin_array();
        for (unsigned n = 0; n < 8; ++n) {
            if (((each.sprites >> n) & 1) != 0) {
                out.value(n + 1);
            }
        }
        out.end_array();
        out.key("frames");
        out.begin_array();
        for (const auto& [first, last] : each.frames) {
            out.begin_array();
            out.value(first);
            out.value(last);
            out.end_array();
        }
        out.end_array();
        out.end_object();
    }
    out.end_array();
    out.key("sprite_animations");
    out.begin_array();
    for (const sprite_animation& each : animation->sprite_animations) {
        out.begin_object();
        out.key("sprite");
        out.value(each.sprite + 1);
        out.key("band");
        out.value(each.band);
        out.key("lines");
        out.begin_array();
        out.value(each.first_line);
        out.value(each.last_line);
        out.end_array();
        out.key("sequence");
        out.begin_array();
        for (const image_run& run : each.runs) {
            out.begin_object();
            out.key("image");
            out.value(run.image);
            out.key("from_frame");
            out.value(run.from_frame);
            out.key("frames");
            out.value(run.frames);
            out.end_object();
        }
        out.end_array();
        out.key("file");
        out.optional_text(each.file.empty() ? std::nullopt : std::optional<std::string>(each.file));
        out.end_object();
    }
    out.end_array();
    out.key("character_animations");
    out.begin_array();
    for (const character_animation& each : animation->character_animations) {
        out.begin_object();
        out.key("font");
        out.value(each.character_set);
        out.key("code");
        out.value(each.code);
        out.key("glyphs");
        out.begin_array();
        for (const character_run& run : each.runs) {
            out.begin_object();
            out.key("glyph");
            out.begin_array();
            for (const std::uint8_t byte : run.rows) {
                out.value(byte);
            }
            out.end_array();
            out.key("from_frame");
            out.value(run.from_frame);
            out.key("frames");
            out.value(run.frames);
            out.end_object();
        }
        out.end_array();
        out.end_object();
    }
    out.end_array();
    out.end_object();
}

void put_regions(json_text& out, const std::vector<listed_region>* regions) {
    out.begin_array();
    if (regions != nullptr) {
        for (const listed_region& listed : *regions) {
            const frame_region& region = listed.region;
            out.begin_object();
            out.key("first_line");
            out.value(region.first_line);
            out.key("last_line");
            out.value(region.last_line);
            out.key("rows");
            out.begin_array();
            out.value(region.first_row);
            out.value(region.last_row);
            out.end_array();
            out.key("mode");
            out.value(listed.mode);
            out.key("bank");
            out.value(region.setup.bank);
            out.key("screen");
            out.value(region.setup.screen);
            out.key(region.setup.is_bitmap ? "bitmap" : "font");
            out.value(region.setup.data);
            out.key("files");
            out.begin_array();
            for (const std::string& name : listed.files) {
                out.value(name);
            }
            out.end_array();
            out.end_object();
        }
    }
    out.end_array();
}

}  // namespace

std::string rip_json_text(const c64_snapshot& snapshot, const video_state& video, const rip_json_fields& fields) {
    const auto& registers = snapshot.vic_registers;
    const snapshot_header& header = snapshot.header;
    json_text out;
    out.begin_object();
    out.key("input");
    out.value(fields.input);
    out.key("machine");
    out.value(header.machine);
    out.key("format");
    out.value(vice_format::version_text(header.format_major, header.format_minor));
    out.key("vice_version");
    out.optional_text(header.version.has_value() ? std::optional<std::string>(vice_version_text(*header.version))
                                                 : std::nullopt);
    out.key("chip");
    out.optional_text(snapshot.model.has_value() ? std::optional<std::string>(vic_model_name(*snapshot.model))
                                                 : std::nullopt);
    out.key("standard");
    out.value(standard_name(standard_of(snapshot)));
    out.key("drawn_frame");
    out.value(fields.has_drawn_frame);
    out.key("mode");
    out.value(fields.mode);
    out.key("addresses");
    out.begin_object();
    out.key("bank");
    out.value(video.addr_vicbank);
    out.key("bitmap");
    out.value(video.addr_bitmap);
    out.key("screen");
    out.value(video.addr_screen);
    out.key("font");
    out.value(video.addr_font);
    out.end_object();
    out.key("border");
    out.value(color_of(registers[border_color_register]));
    out.key("background");
    out.begin_array();
    for (std::size_t n = 0; n < 4; ++n) {
        out.value(color_of(registers[background_color_register + n]));
    }
    out.end_array();
    out.key("sprite_multicolor");
    out.begin_array();
    out.value(color_of(registers[sprite_multicolor_0_register]));
    out.value(color_of(registers[sprite_multicolor_0_register + 1]));
    out.end_array();
    out.key("sprites");
    out.begin_array();
    for (unsigned n = 0; n < 8; ++n) {
        const auto bit = static_cast<std::uint8_t>(1u << n);
        const auto is_set = [&](std::size_t reg) {
            return (registers[reg] & bit) != 0;
        };
        out.begin_object();
        out.key("number");
        out.value(n + 1);
        out.key("enabled");
        out.value(is_set(sprite_enable_register));
        out.key("x");
        out.value(registers[2 * n] + (is_set(sprite_x_msb_register) ? 256 : 0));
        out.key("y");
        out.value(registers[2 * n + 1]);
        out.key("color");
        out.value(color_of(registers[sprite_color_register + n]));
        out.key("multicolor");
        out.value(is_set(sprite_multicolor_register));
        out.key("expand_x");
        out.value(is_set(sprite_x_expand_register));
        out.key("expand_y");
        out.value(is_set(sprite_y_expand_register));
        out.key("behind_foreground");
        out.value(is_set(sprite_priority_register));
        out.key("pointer");
        out.value(video.sprite_pointer[n]);
        out.key("address");
        out.value(video.value_sprite_memory[n]);
        out.end_object();
    }
    out.end_array();
    if (fields.bank_look != nullptr) {
        out.key("bank_sprites");
        put_bank_sprites(out, *fields.bank_look);
    }
    out.key("replay");
    put_replay(out, fields.replay);
    out.key("sprites_in_frame");
    put_sprites_in_frame(out, fields.replay);
    out.key("animation");
    put_animation(out, fields.animation);
    out.key("regions");
    put_regions(out, fields.regions);
    out.key("palette");
    out.value(fields.palette);
    out.key("scale");
    out.value(fields.scale);
    out.key("files");
    out.begin_array();
    for (const auto& [name, size] : fields.files) {
        out.begin_object();
        out.key("name");
        out.value(name);
        out.key("bytes");
        out.value(size);
        out.end_object();
    }
    out.end_array();
    out.key("notes");
    out.begin_array();
    for (const std::string& note : fields.notes) {
        out.value(note);
    }
    out.end_array();
    out.end_object();
    return out.take() + "\n";
}

namespace {

// Collects the names of "files" from the parser's events, holding no
// document (see json_text): the top object's "files" array, its objects'
// "name" strings.
class listed_files_reader : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& text) override {
        if (depth_ == file_depth && is_in_files_ && file_key_ == "name") {
            names_.push_back(text);
        }
        return true;
    }
    bool start_object(std::size_t) override {
        depth_ += 1;
        return true;
    }
    bool key(string_t& text) override {
        if (depth_ == 1) {
            top_key_ = text;
        } else if (depth_ == file_depth) {
            file_key_ = text;
        }
        return true;
    }
    bool end_object() override {
        depth_ -= 1;
        return true;
    }
    bool start_array(std::size_t) override {
        depth_ += 1;
        if (depth_ == 2 && top_key_ == "files") {
            is_in_files_ = true;
        }
        return true;
    }
    bool end_array() override {
        if (depth_ == 2) {
            is_in_files_ = false;
        }
        depth_ -= 1;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        names_.clear();
        return false;
    }

    std::vector<std::string> take() { return std::move(names_); }

private:
    // The top object is 1 deep, "files" 2, each file's object 3.
    static constexpr int file_depth = 3;
    int depth_ = 0;
    bool is_in_files_ = false;
    std::string top_key_;
    std::string file_key_;
    std::vector<std::string> names_;
};

}  // namespace

std::vector<std::string> rip_json_listed_files(std::string_view text) {
    listed_files_reader reader;
    if (json::sax_parse(text.begin(), text.end(), &reader) == false) {
        return {};
    }
    return reader.take();
}

std::string rip_json_stored_name(const std::string& name) {
    // The dump is a JSON string: parsed back, it is the name as stored.
    return json::parse(json(name).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

}  // namespace memlens
