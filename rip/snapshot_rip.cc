#include "rip/snapshot_rip.h"

#include <algorithm>
#include <array>
#include <span>

#include "c64/c64_file_format.h"
#include "c64/rip_formats.h"
#include "c64/vic_geometry.h"
#include "c64/vic_registers.h"
#include "common/hex_text.h"
#include "common/quoted_name.h"
#include "companion/snapshot_pictures.h"
#include "export/file_layout.h"
#include "export/sprite_set_layout.h"
#include "picture/character_set_sheet.h"
#include "picture/display_mode.h"
#include "picture/drawn_picture.h"
#include "picture/png_encode.h"
#include "picture/screen_render.h"
#include "picture/snapshot_screen.h"
#include "picture/sprite_sheet.h"
#include "rip/bank_sprite_look.h"
#include "rip/frame_pictures.h"
#include "rip/replay_rip.h"
#include "rip/rip_json.h"
#include "snapshot/classic_capture.h"
#include "video/video_derivation.h"

namespace memlens {

namespace {

constexpr std::size_t current_sprite_count = sprite_count;
constexpr std::size_t bank_sheet_columns = 16;
// The colour a character set sheet gives a code that the screen does not show: the
// C64's start-up text colour.
constexpr std::uint8_t light_blue = 14;

constexpr const char* drawn_frame_file = "drawn.png";

// The 63 bytes of a sprite whose block starts at `offset` in the bank, as
// the chip reads them.
std::array<std::uint8_t, sprite_data_bytes> chip_sprite(const vic_memory& memory, std::uint16_t offset) {
    std::array<std::uint8_t, sprite_data_bytes> data{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = memory.fetch(static_cast<std::uint16_t>(offset + i));
    }
    return data;
}

// The colour-RAM value that the screen pairs most often with each code,
// the lowest of those that tie, light blue for a code not on the screen.
std::array<std::uint8_t, 256> character_set_cell_colors(const vic_instant& state, std::uint16_t screen_offset) {
    std::array<std::array<std::uint16_t, 16>, 256> counts{};
    for (std::size_t cell = 0; cell < screen_cell_count; ++cell) {
        const std::uint8_t code = state.memory.fetch(static_cast<std::uint16_t>(screen_offset + cell));
        counts[code][state.color_ram[cell] & 0x0f] += 1;
    }
    std::array<std::uint8_t, 256> colors{};
    for (std::size_t code = 0; code < colors.size(); ++code) {
        const auto& of_code = counts[code];
        const auto most = std::max_element(of_code.begin(), of_code.end());
        colors[code] = *most == 0 ? light_blue : static_cast<std::uint8_t>(most - of_code.begin());
    }
    return colors;
}

class rip_builder {
public:
    rip_builder(const c64_snapshot& snapshot, const rom_choice& rom, const rip_naming& naming,
                const frame_replay* replay, const chosen_palette& palette, animation_rip* animation,
                const std::vector<const picture_format_row*>& formats, std::size_t scale)
        : snapshot_(snapshot),
          request_{.input = naming.input, .stem = naming.stem, .formats = formats, .scale = scale},
          naming_(naming),
          replay_(replay),
          animation_(animation),
          palette_(palette),
          colors_(palette_colors(palette, snapshot.model.value_or(vic_model::mos6569r3))),
          replay_colors_(replay != nullptr ? palette_colors(palette, replay->model) : colors_),
          rom_(rom.rom.has_value() ? &*rom.rom : nullptr),
          pictures_(snapshot, naming.input, rom_),
          state_(pictures_.state()),
          machine_(machine_state_of(snapshot)),
          video_(derive_video_state(*machine_)),
          mode_(mode_of(snapshot.vic_registers[control_1_register], snapshot.vic_registers[control_2_register])),
          frame_(pictures_.frame()),
          scale_(scale) {
        notes_ = rom.notes;
    }

    snapshot_rip build() {
        add_screen();
        replay_rip replayed;
        if (replay_ != nullptr) {
            replayed = rip_replay(*replay_, naming_.input, snapshot_.vic_registers[background_color_register],
                                  replay_colors_, scale_);
            for (std::string& note : replayed.notes) {
                if (replay_->lacks_rom) {
                    note_missing_rom(std::move(note));
                } else {
                    notes_.push_back(std::move(note));
                }
            }
        }
        add(std::move(replayed.frame));
        add_memlens_files();
        frame_pictures instant = instant_pictures(snapshot_, rom_, request_);
        const bool is_bitmap = fetches_character_set(mode_) == false;
        if (is_bitmap) {
            add(std::move(instant));
        }
        if (fetches_character_set(mode_)) {
            add_character_set();
            add(std::move(instant));
        }
        add_current_sprites();
        add(std::move(replayed.sprites));
        if (animation_ != nullptr) {
            for (rip_file& file : animation_->files) {
                add(std::move(file));
            }
        }
        add_bank_sprites();
        std::vector<listed_region> regions;
        if (replay_ != nullptr) {
            frame_pictures frame = replayed_pictures(snapshot_, rom_, *replay_, request_, replay_colors_);
            regions = std::move(frame.regions);
            add(std::move(frame));
        }
        std::vector<std::pair<std::string, std::size_t>> listed;
        for (const rip_file& file : rip_.files) {
            listed.emplace_back(file.name, file.bytes.size());
        }
        const std::string json = rip_json_text(snapshot_, video_,
                                               {.input = naming_.input,
                                                .mode = std::string(mode_name(mode_)),
                                                .has_drawn_frame = has_drawn_frame_,
                                                .palette = palette_.name,
                                                .scale = scale_,
                                                .files = listed,
                                                .notes = notes_,
                                                .replay = replay_,
                                                .bank_look = &bank_look_,
                                                .animation = animation_ != nullptr ? &animation_->summary : nullptr,
                                                .regions = &regions});
        add(rip_json_name, std::vector<std::uint8_t>(json.begin(), json.end()));
        rip_card& card = rip_.card;
        card.input = naming_.input;
        card.is_ripped = true;
        card.mode = mode_name(mode_);
        card.scale = scale_;
        card.enabled_sprites = snapshot_.vic_registers[sprite_enable_register];
        card.screen_width = frame_.width;
        card.screen_height = frame_.height;
        if (replay_ != nullptr && replay_->frame.has_value()) {
            card.replay_width = replay_->frame->width;
            card.replay_height = replay_->frame->height;
            card.sprites_in_frame = replay_->sprites_in_frame.size();
        }
        if (animation_ != nullptr) {
            card.animation_pictures = {
                {"frames.png", animation_->frame_width, animation_->frame_height},
                {"sprite-animations.png", animation_->sprite_animations_width, animation_->sprite_animations_height},
                {"font-animation.png", animation_->character_animation_width, animation_->character_animation_height}};
        }
        card.bank = video_.addr_vicbank;
        card.bitmap = video_.addr_bitmap;
        card.screen = video_.addr_screen;
        card.character_set = video_.addr_font;
        for (const rip_file& file : rip_.files) {
            card.files.push_back(file.name);
        }
        for (const listed_region& region : regions) {
            if (regions.size() > 1 || region.files.empty() == false) {
                card.frame_pictures.push_back(region.mode + ", rows " + std::to_string(region.region.first_row) + "-" +
                                              std::to_string(region.region.last_row));
            }
        }
        card.notes = notes_;
        for (const std::string& note : notes_) {
            if (std::find(missing_rom_notes_.begin(), missing_rom_notes_.end(), note) == missing_rom_notes_.end()) {
                rip_.console_notes.push_back(note);
            }
        }
        rip_.lacks_roms = missing_rom_notes_.empty() == false;
        return std::move(rip_);
    }

private:
    void note_missing_rom(std::string note) {
        missing_rom_notes_.push_back(note);
        notes_.push_back(std::move(note));
    }

    void add(std::string name, std::vector<std::uint8_t> bytes) {
        rip_.files.push_back({std::move(name), std::move(bytes)});
    }

    void add(frame_pictures&& pictures) {
        for (rip_file& file : pictures.files) {
            rip_.files.push_back(std::move(file));
        }
        notes_.insert(notes_.end(), pictures.notes.begin(), pictures.notes.end());
        pictures.files.clear();
        pictures.notes.clear();
    }

    void add(std::optional<rip_file> file) {
        if (file.has_value()) {
            rip_.files.push_back(std::move(*file));
        }
    }

    // As memlens-png draws it, byte for byte.
    void add_screen() {
        if (snapshot_.model_not_known.empty() == false) {
            notes_.push_back(quoted_name(naming_.input) + ": " + snapshot_.model_not_known);
        }
        const screen_picture picture = pictures_.instant(true, true);
        if (std::optional<std::string> note = pictures_.instant_note(picture)) {
            note_missing_rom(std::move(*note));
        }
        add("screen.png", encode_png(picture.image, colors_, scale_));
        add_drawn_frame(picture);
    }

    // As memlens-png --drawn draws it; an empty frame shows nothing the
    // user saw and is left out.
    void add_drawn_frame(const screen_picture& instant) {
        if (snapshot_.drawn_frame.has_value() == false) {
            // A record of a version without the frame is no fault; a broken
            // tail is named as memlens-png --drawn names it.
            if (has_place_for_drawn_frame(snapshot_.vic_record)) {
                notes_.push_back(quoted_name(naming_.input) + ": no drawn.png: " + snapshot_.no_drawn_frame);
            }
            return;
        }
        const drawn_frame& drawn = *snapshot_.drawn_frame;
        if (drawn.is_blank()) {
            notes_.push_back(quoted_name(naming_.input) + ": " + std::string(drawn_frame_blank_text) + ", " +
                             std::string(drawn_frame_blank_reason) + ": no drawn.png");
            return;
        }
        if (std::optional<std::string> note = pictures_.differs_note(&instant)) {
            notes_.push_back(std::move(*note));
        }
        add(drawn_frame_file, encode_png(pictures_.stored_picture(true), colors_, scale_));
        has_drawn_frame_ = true;
    }

    // As memlens-convert, then memlens write them, under memlens's names.
    void add_memlens_files() {
        const file_kind kind = image_kind(video_);
        add(naming_.stem + std::string(kind_row(kind).suffix), layout_bytes(layout_of(kind, *machine_, video_)));
        add(naming_.stem + std::string(kind_row(file_kind::sprite_set).suffix),
            layout_bytes(sprite_set_layout(*machine_, video_)));
    }

    void add_character_set() {
        const auto character_set_offset = static_cast<std::uint16_t>(video_.addr_font - video_.addr_vicbank);
        if (state_.memory.misses_rom(character_set_offset)) {
            note_missing_rom(quoted_name(naming_.input) + ": the font at " + c64_address_text(video_.addr_font) +
                             " is the character ROM, and there is none (" + std::string(no_character_rom_sources) +
                             "): no font.64c, font.png or " + naming_.stem + ".ctm");
            return;
        }
        std::array<std::uint8_t, character_set_size> character_set{};
        for (std::size_t i = 0; i < character_set.size(); ++i) {
            character_set[i] = state_.memory.fetch(static_cast<std::uint16_t>(character_set_offset + i));
        }
        add("font.64c", character_set_file_bytes(video_.addr_font, character_set));
        character_set_sheet_colors colors;
        colors.cell_color =
            character_set_cell_colors(state_, static_cast<std::uint16_t>(video_.addr_screen - video_.addr_vicbank));
        for (std::size_t n = 0; n < colors.background.size(); ++n) {
            colors.background[n] = snapshot_.vic_registers[background_color_register + n];
        }
        add("font.png", encode_png(render_character_set_sheet(mode_, character_set, colors), colors_, scale_,
                                   png_compression::quick));
    }

    bool is_sprite_bit(std::size_t reg, std::size_t n) const { return (snapshot_.vic_registers[reg] & (1u << n)) != 0; }

    std::uint8_t sprite_color(std::size_t n) const { return snapshot_.vic_registers[sprite_color_register + n]; }

    sprite_sheet_colors sheet_colors() const {
        const auto& registers = snapshot_.vic_registers;
        return {.background = registers[background_color_register],
                .multicolor_1 = registers[sprite_multicolor_0_register],
                .multicolor_2 = registers[sprite_multicolor_1_register]};
    }

    spritepad_colors pad_colors() const {
        const sprite_sheet_colors colors = sheet_colors();
        return {
            .background = colors.background, .multicolor_1 = colors.multicolor_1, .multicolor_2 = colors.multicolor_2};
    }

    // The block a sprite pointer selects, as the chip reads the pointer.
    std::uint16_t chip_block(std::size_t n) const {
        const auto screen_offset = static_cast<std::uint16_t>(video_.addr_screen - video_.addr_vicbank);
        return state_.memory.fetch(static_cast<std::uint16_t>(screen_offset + sprite_pointers_offset + n));
    }

    void add_current_sprites() {
        // The .spd holds memlens's sprite set bytes, so that the two files
        // agree; the strip is what the chip draws.
        const std::vector<std::uint8_t> sprite_set = layout_bytes(sprite_set_layout(*machine_, video_));
        std::vector<spritepad_sprite> pad(current_sprite_count);
        std::vector<std::array<std::uint8_t, sprite_data_bytes>> shown(current_sprite_count);
        std::vector<sheet_sprite> strip;
        bool misses_rom = false;
        for (std::size_t n = 0; n < current_sprite_count; ++n) {
            const std::size_t at = part_offset(sprite_set_format, file_part::sprite, n);
            std::copy_n(sprite_set.begin() + static_cast<std::ptrdiff_t>(at), sprite_data_bytes, pad[n].data.begin());
            const bool is_multicolor = is_sprite_bit(sprite_multicolor_register, n);
            pad[n].attributes = spritepad_attributes(sprite_color(n), is_multicolor);
            const auto offset = static_cast<std::uint16_t>(chip_block(n) * sprite_block_size);
            misses_rom = misses_rom || state_.memory.misses_rom(offset);
            shown[n] = chip_sprite(state_.memory, offset);
        }
        for (std::size_t n = 0; n < current_sprite_count; ++n) {
            strip.push_back({.data = shown[n],
                             .color = sprite_color(n),
                             .is_multicolor = is_sprite_bit(sprite_multicolor_register, n),
                             .is_framed = false,
                             .is_ghosted = is_sprite_bit(sprite_enable_register, n) == false,
                             .own_multicolors = std::nullopt});
        }
        if (misses_rom) {
            note_missing_rom(quoted_name(naming_.input) +
                             ": a sprite's data is the character ROM, and there is none (" +
                             std::string(no_character_rom_sources) + "): it is drawn empty in sprites.png");
        }
        add("sprites.spd", spritepad_file_bytes(pad_colors(), pad));
        add("sprites.png", encode_png(render_sprite_sheet(strip, current_sprite_count, sheet_colors()), colors_, scale_,
                                      png_compression::quick));
    }

    void add_bank_sprites() {
        std::array<std::uint8_t, sprite_count> pointers{};
        std::array<bool, bank_block_count> is_selected{};
        for (std::size_t n = 0; n < sprite_count; ++n) {
            pointers[n] = static_cast<std::uint8_t>(chip_block(n));
            is_selected[chip_block(n)] = true;
        }
        std::vector<spritepad_sprite> pad(bank_block_count);
        std::vector<std::array<std::uint8_t, sprite_data_bytes>> blocks(bank_block_count);
        bool misses_rom = false;
        for (std::size_t block = 0; block < bank_block_count; ++block) {
            const auto offset = static_cast<std::uint16_t>(block * sprite_block_size);
            // Without the ROM the view reads 0 there: the zeros the file
            // promises for such blocks.
            misses_rom = misses_rom || state_.memory.misses_rom(offset);
            blocks[block] = chip_sprite(state_.memory, offset);
        }
        bank_look_ = look_of_bank(snapshot_.vic_registers, pointers,
                                  std::span<const std::array<std::uint8_t, sprite_data_bytes>, bank_block_count>(
                                      blocks.data(), bank_block_count));
        std::vector<sheet_sprite> sheet;
        for (std::size_t block = 0; block < bank_block_count; ++block) {
            pad[block].data = blocks[block];
            pad[block].attributes =
                spritepad_attributes(bank_look_.register_color[block], bank_look_.is_multicolor[block]);
            sheet.push_back({.data = pad[block].data,
                             .color = bank_look_.shown_color[block],
                             .is_multicolor = bank_look_.is_multicolor[block],
                             .is_framed = is_selected[block],
                             .is_ghosted = false,
                             .own_multicolors = std::nullopt});
        }
        if (misses_rom) {
            note_missing_rom(quoted_name(naming_.input) +
                             ": blocks 64 to 127 of the bank are the character ROM, and there is none (" +
                             std::string(no_character_rom_sources) + "): they are zeros in bank-sprites.spd");
        }
        add("bank-sprites.spd", spritepad_file_bytes(pad_colors(), pad));
        const sprite_sheet_colors colors{.background = bank_look_.background,
                                         .multicolor_1 = bank_look_.multicolor_1,
                                         .multicolor_2 = bank_look_.multicolor_2};
        add("bank-sprites.png", encode_png(render_sprite_sheet(sheet, bank_sheet_columns, colors), colors_, scale_,
                                           png_compression::quick));
    }

    const c64_snapshot& snapshot_;
    frame_picture_request request_;
    const rip_naming& naming_;
    const frame_replay* replay_;
    animation_rip* animation_;
    const chosen_palette& palette_;
    const c64_colors& colors_;
    // The replayed frame's, by the chip the replay ran, as memlens-png
    // --replay colours it: an x64 snapshot's timing may make it another
    // model than the one the rest of the rip is drawn as.
    const c64_colors& replay_colors_;
    const character_rom* rom_;
    snapshot_pictures pictures_;
    const vic_instant& state_;
    std::unique_ptr<machine_state> machine_;
    video_state video_;
    display_mode mode_;
    visible_frame frame_;
    std::size_t scale_;
    bool has_drawn_frame_ = false;
    bank_sprite_look bank_look_;
    std::vector<std::string> notes_;
    std::vector<std::string> missing_rom_notes_;
    snapshot_rip rip_;
};

}  // namespace

snapshot_rip rip_snapshot(const c64_snapshot& snapshot, const rom_choice& rom, const rip_naming& naming,
                          const frame_replay* replay, const chosen_palette& palette, animation_rip* animation,
                          const std::vector<const picture_format_row*>& formats, std::size_t scale) {
    return rip_builder(snapshot, rom, naming, replay, palette, animation, formats, scale).build();
}

}  // namespace memlens
