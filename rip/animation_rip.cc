#include "rip/animation_rip.h"

#include <algorithm>

#include "c64/vic_memory.h"
#include "picture/png_encode.h"
#include "picture/sprite_sheet.h"

namespace memlens {

namespace {

constexpr std::uint8_t black = 0;
constexpr std::uint8_t white = 1;
constexpr std::uint8_t dark_grey = 11;
// $d011 bit 5: bitmap mode, which fetches no character set.
constexpr std::uint8_t bitmap_mode_bit = 0x20;
constexpr std::size_t control_1_register = 0x11;
constexpr std::size_t memory_pointers_register = 0x18;

// A frame's identity: FNV-1a over its pixels.
std::uint64_t identity_of(const indexed_image& image) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t pixel : image.pixels) {
        hash = (hash ^ pixel) * 0x100000001b3u;
    }
    return hash;
}

bool is_same_image(const sprite_in_frame& a, const sprite_in_frame& b) {
    return a.address == b.address && a.data == b.data && a.color == b.color && a.is_multicolor == b.is_multicolor &&
           a.multicolor_0 == b.multicolor_0 && a.multicolor_1 == b.multicolor_1 && a.is_wide == b.is_wide &&
           a.is_tall == b.is_tall;
}

// The digits of the frame counts under the sprite images: 3 x 5 dots, bit 2
// of each row the left one.
constexpr std::array<std::array<std::uint8_t, 5>, 10> digit_dots = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};
constexpr std::size_t digit_width = 3;
constexpr std::size_t digit_height = 5;
// Under a row of cells: a line, the digits, a line.
constexpr std::size_t label_height = digit_height + 2;

// Writes `number` in white from (x, y) on, a column of space between the
// digits.
void draw_number(indexed_image& image, std::size_t x, std::size_t y, unsigned number) {
    const std::string digits = std::to_string(number);
    for (const char digit : digits) {
        const auto& dots = digit_dots[static_cast<std::size_t>(digit - '0')];
        for (std::size_t row = 0; row < digit_height; ++row) {
            for (std::size_t column = 0; column < digit_width; ++column) {
                if (((dots[row] >> (digit_width - 1 - column)) & 1) != 0 && x + column < image.width) {
                    image.at(x + column, y + row) = white;
                }
            }
        }
        x += digit_width + 1;
    }
}

sheet_sprite sheet_sprite_of(const sprite_in_frame& image) {
    return {
        .data = image.data,
        .color = image.color,
        .is_multicolor = image.is_multicolor,
        .is_framed = false,
        .own_multicolors = sprite_multicolors{.multicolor_1 = image.multicolor_0, .multicolor_2 = image.multicolor_1}};
}

// Copies `part` into `image` at (x, y).
void paste(indexed_image& image, const indexed_image& part, std::size_t x, std::size_t y) {
    for (std::size_t row = 0; row < part.height; ++row) {
        std::copy_n(&part.pixels[row * part.width], part.width, &image.pixels[(y + row) * image.width + x]);
    }
}

// sprite-animations.png: a row for each animation, its images in play
// order, the frames each lasts under it.
indexed_image sprite_animations_picture(const animation_summary& summary, std::uint8_t background) {
    std::size_t most_runs = 1;
    for (const sprite_animation& animation : summary.sprite_animations) {
        most_runs = std::max(most_runs, animation.runs.size());
    }
    const std::size_t row_height = sprite_sheet_height(1, 1) + label_height;
    indexed_image picture(sprite_sheet_width(most_runs), row_height * summary.sprite_animations.size(), black);
    for (std::size_t row = 0; row < summary.sprite_animations.size(); ++row) {
        const sprite_animation& animation = summary.sprite_animations[row];
        std::vector<sheet_sprite> strip;
        for (const image_run& run : animation.runs) {
            strip.push_back(sheet_sprite_of(summary.sprite_images[run.image].image));
        }
        const indexed_image cells = render_sprite_sheet(strip, strip.size(), {.background = background});
        paste(picture, cells, 0, row * row_height);
        for (std::size_t n = 0; n < animation.runs.size(); ++n) {
            draw_number(picture, 1 + n * (sprite_cell_width + 1), row * row_height + sprite_sheet_height(1, 1) + 1,
                        animation.runs[n].frames);
        }
    }
    return picture;
}

// font-animation.png: a row for each animated character, its images in
// turn, white on black in cells framed in dark grey.
indexed_image character_animation_picture(const animation_summary& summary) {
    constexpr std::size_t cell = 8 + 1;
    std::size_t most_runs = 1;
    for (const character_animation& animation : summary.character_animations) {
        most_runs = std::max(most_runs, animation.runs.size());
    }
    indexed_image picture(most_runs * cell + 1, summary.character_animations.size() * cell + 1, dark_grey);
    for (std::size_t row = 0; row < summary.character_animations.size(); ++row) {
        const character_animation& animation = summary.character_animations[row];
        for (std::size_t n = 0; n < animation.runs.size(); ++n) {
            for (std::size_t y = 0; y < 8; ++y) {
                for (std::size_t x = 0; x < 8; ++x) {
                    const bool is_set = ((animation.runs[n].rows[y] >> (7 - x)) & 1) != 0;
                    picture.at(1 + n * cell + x, 1 + row * cell + y) = is_set ? white : black;
                }
            }
        }
    }
    return picture;
}

}  // namespace

std::optional<unsigned> loop_period(const std::vector<std::uint64_t>& frames) {
    const std::size_t half = frames.size() / 2;
    const std::size_t second_half = frames.size() - half;
    for (std::size_t period = 1; period <= second_half / 2; ++period) {
        bool repeats = true;
        for (std::size_t i = half; i + period < frames.size() && repeats; ++i) {
            repeats = frames[i] == frames[i + period];
        }
        if (repeats) {
            return static_cast<unsigned>(period);
        }
    }
    return std::nullopt;
}

animation_recorder::animation_recorder(unsigned count, const chosen_palette& palette, const character_rom* rom,
                                       std::uint8_t background, std::size_t scale)
    : count_(count), palette_(palette), rom_(rom), background_(background), scale_(scale) {}

void animation_recorder::take(const replayed_frame& frame) {
    if (frames_png_ == nullptr) {
        colors_ = &palette_colors(palette_, frame.model);
        frames_png_ = std::make_unique<apng_encoder>(*colors_, scale_, frame_delay_of(frame.model), frames_file_);
        frame_width_ = frame.image.width;
        frame_height_ = frame.image.height;
    }
    frames_png_->add(frame.image);
    const std::uint64_t identity = identity_of(frame.image);
    identities_.push_back(identity);
    if (seen_identities_.insert(identity).second) {
        distinct_ += 1;
    }
    record_sprites(frame);
    record_character_set(frame);
}

void animation_recorder::record_sprites(const replayed_frame& frame) {
    // The index of each image of this frame among all the images.
    std::vector<std::size_t> indices;
    for (const sprite_in_frame& shown : frame.sprites) {
        const auto known = std::find_if(images_.begin(), images_.end(), [&](const animated_sprite_image& image) {
            return is_same_image(image.image, shown);
        });
        std::size_t index = static_cast<std::size_t>(known - images_.begin());
        if (known == images_.end()) {
            images_.push_back({.image = shown, .sprites = 0, .frames = {}});
        }
        animated_sprite_image& image = images_[index];
        image.sprites |= shown.sprites;
        if (image.frames.empty() == false && image.frames.back().second + 1 == frame.number) {
            image.frames.back().second = frame.number;
        } else {
            image.frames.emplace_back(frame.number, frame.number);
        }
        indices.push_back(index);
    }
    for (unsigned sprite = 0; sprite < 8; ++sprite) {
        // This sprite's images from the top of the frame down: one a band.
        std::vector<std::size_t> bands;
        for (std::size_t n = 0; n < frame.sprites.size(); ++n) {
            if (((frame.sprites[n].sprites >> sprite) & 1) != 0) {
                bands.push_back(n);
            }
        }
        std::sort(bands.begin(), bands.end(), [&](std::size_t a, std::size_t b) {
            return frame.sprites[a].first_line < frame.sprites[b].first_line;
        });
        for (unsigned band = 0; band < bands.size(); ++band) {
            const sprite_in_frame& shown = frame.sprites[bands[band]];
            auto animation = std::find_if(animations_.begin(), animations_.end(), [&](const sprite_animation& each) {
                return each.sprite == sprite && each.band == band;
            });
            if (animation == animations_.end()) {
                animations_.push_back({.sprite = sprite,
                                       .band = band,
                                       .first_line = shown.first_line,
                                       .last_line = shown.last_line,
                                       .runs = {},
                                       .file = {}});
                animation = animations_.end() - 1;
            }
            const std::size_t image = indices[bands[band]];
            std::vector<image_run>& runs = animation->runs;
            if (runs.empty() == false && runs.back().image == image &&
                runs.back().from_frame + runs.back().frames == frame.number) {
                runs.back().frames += 1;
            } else {
                runs.push_back({.image = image, .from_frame = frame.number, .frames = 1});
            }
        }
    }
}

void animation_recorder::record_character_set(const replayed_frame& frame) {
    if ((frame.registers[control_1_register] & bitmap_mode_bit) != 0) {
        return;
    }
    const vic_memory memory(frame.ram, frame.bank_address, rom_);
    const auto offset = static_cast<std::uint16_t>(((frame.registers[memory_pointers_register] >> 1) & 7) * 0x800);
    if (memory.misses_rom(offset)) {
        return;
    }
    const auto address = static_cast<std::uint16_t>(frame.bank_address + offset);
    auto seen = std::find_if(character_sets_.begin(), character_sets_.end(),
                             [&](const character_set_runs& each) { return each.character_set == address; });
    if (seen == character_sets_.end()) {
        character_sets_.push_back({.character_set = address, .runs = {}});
        seen = character_sets_.end() - 1;
    }
    for (std::size_t code = 0; code < 256; ++code) {
        std::array<std::uint8_t, 8> rows{};
        for (std::size_t row = 0; row < 8; ++row) {
            rows[row] = memory.fetch(static_cast<std::uint16_t>(offset + code * 8 + row));
        }
        std::vector<character_run>& runs = seen->runs[code];
        if (runs.empty() == false && runs.back().rows == rows) {
            runs.back().frames += 1;
        } else {
            runs.push_back({.rows = rows, .from_frame = frame.number, .frames = 1});
        }
    }
}

animation_rip animation_recorder::finish(const frames_replay& run) {
    animation_rip rip;
    animation_summary& summary = rip.summary;
    summary.frames_asked = count_;
    summary.frames = run.frames;
    summary.distinct = distinct_;
    summary.loop = loop_period(identities_);
    summary.end_reason = run.end_reason;
    summary.sprite_images = std::move(images_);
    summary.sprite_animations = std::move(animations_);
    std::sort(summary.sprite_animations.begin(), summary.sprite_animations.end(),
              [](const sprite_animation& a, const sprite_animation& b) {
                  return a.sprite != b.sprite ? a.sprite < b.sprite : a.band < b.band;
              });
    for (const character_set_runs& set : character_sets_) {
        for (std::size_t code = 0; code < 256; ++code) {
            if (set.runs[code].size() > 1) {
                summary.character_animations.push_back({.character_set = set.character_set,
                                                        .code = static_cast<std::uint8_t>(code),
                                                        .runs = set.runs[code]});
            }
        }
    }
    if (frames_png_ == nullptr) {
        return rip;
    }
    rip.frame_width = frame_width_;
    rip.frame_height = frame_height_;
    frames_png_->finish();
    rip.files.push_back({"frames.png", frames_file_.take()});
    if (summary.sprite_animations.empty() == false) {
        const indexed_image picture = sprite_animations_picture(summary, background_);
        rip.sprite_animations_width = picture.width;
        rip.sprite_animations_height = picture.height;
        rip.files.push_back({"sprite-animations.png", encode_png(picture, *colors_, scale_, png_compression::quick)});
    }
    if (summary.sprite_animations.size() <= most_sprite_animation_strips) {
        const frame_delay delay = frame_delay_of(run.model);
        for (std::size_t k = 0; k < summary.sprite_animations.size(); ++k) {
            sprite_animation& animation = summary.sprite_animations[k];
            memory_bytes file;
            apng_encoder strip(*colors_, scale_, delay, file);
            for (const image_run& each : animation.runs) {
                const std::array<sheet_sprite, 1> cell = {sheet_sprite_of(summary.sprite_images[each.image].image)};
                const indexed_image picture = render_sprite_sheet(cell, 1, {.background = background_});
                for (unsigned n = 0; n < each.frames; ++n) {
                    strip.add(picture);
                }
            }
            animation.file = "sprite-animation-" + std::to_string(k + 1) + ".png";
            strip.finish();
            rip.files.push_back({animation.file, file.take()});
        }
    }
    if (summary.character_animations.empty() == false) {
        const indexed_image picture = character_animation_picture(summary);
        rip.character_animation_width = picture.width;
        rip.character_animation_height = picture.height;
        rip.files.push_back({"font-animation.png", encode_png(picture, *colors_, scale_, png_compression::quick)});
    }
    return rip;
}

}  // namespace memlens
