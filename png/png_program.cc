#include "png/png_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c64/character_rom_search.h"
#include "c64/picture_formats.h"
#include "c64/rip_formats.h"
#include "common/companion_run.h"
#include "common/hex_text.h"
#include "common/output_writer.h"
#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "common/text_output.h"
#include "companion/given_files.h"
#include "companion/snapshot_pictures.h"
#include "picture/character_set_sheet.h"
#include "picture/drawn_picture.h"
#include "picture/file_render.h"
#include "picture/palette_choice.h"
#include "picture/picture_file.h"
#include "picture/png_encode.h"
#include "picture/screen_render.h"
#include "picture/snapshot_screen.h"
#include "picture/sprite_sheet.h"
#include "png/command_line.h"
#include "png/output_rule.h"
#include "png/replayed_animation.h"
#include "png/replayed_screen.h"
#include "vice/vice_format.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-png";
// Every file memlens writes is far smaller; a longer file is refused by
// its size alone, without reading it.
constexpr std::uint64_t memlens_file_limit = 65536;

struct png_picture {
    indexed_image image;
    // The chip whose colours a model-bound palette gives the picture; a
    // file memlens wrote has none and is drawn as a 6569 shows it.
    vic_model model = vic_model::mos6569r3;
    // Said on standard error once the picture is written.
    std::vector<std::string> notes;
};

// With --drawn, the frame VICE drew; refused when the snapshot holds none
// or an empty one, since the picture would then show nothing the user saw.
indexed_image stored_picture(const picture_options& options, const c64_snapshot& snapshot,
                             const snapshot_pictures& pictures) {
    if (snapshot.drawn_frame.has_value() == false) {
        refuse(options.input, "no frame VICE drew: " + snapshot.no_drawn_frame);
    }
    if (snapshot.drawn_frame->is_blank()) {
        refuse(options.input, std::string(drawn_frame_blank_text) + ": " + std::string(drawn_frame_blank_reason));
    }
    return pictures.stored_picture(options.shows_border);
}

png_picture draw_snapshot(const picture_options& options, const std::optional<character_rom>& given_rom,
                          const given_replay_roms& given_replay) {
    // One reading of the file serves the picture and the replay.
    const regular_file input(options.input, snapshot_image_limit);
    const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(input));
    png_picture result;
    result.model = snapshot->model.value_or(vic_model::mos6569r3);
    if (snapshot->model_not_known.empty() == false) {
        result.notes.push_back(named_text(options.input, snapshot->model_not_known));
    }
    const rom_choice choice = choose_character_rom(*snapshot, options.input, given_rom, options.character_rom_file);
    if (options.shows_drawn_frame == false) {
        // The ROM draws nothing of the frame VICE drew: its notes would not
        // concern it.
        result.notes.insert(result.notes.end(), choice.notes.begin(), choice.notes.end());
    }
    if (options.replays) {
        replayed_screen replayed = replay_screen(options, input, given_replay, choice.rom);
        result.notes.insert(result.notes.end(), replayed.notes.begin(), replayed.notes.end());
        if (replayed.image.has_value()) {
            result.image = std::move(*replayed.image);
            result.model = replayed.model;
            return result;
        }
    }
    const character_rom* rom = choice.rom.has_value() ? &*choice.rom : nullptr;
    const snapshot_pictures pictures(*snapshot, options.input, rom);
    // The whole picture of the instant, once it is drawn.
    std::optional<screen_picture> instant;
    if (options.shows_drawn_frame) {
        result.image = stored_picture(options, *snapshot, pictures);
    } else {
        screen_picture picture = pictures.instant(options.shows_border, options.shows_sprites);
        if (std::optional<std::string> note = pictures.instant_note(picture)) {
            result.notes.push_back(std::move(*note));
        }
        result.image = picture.image;
        if (options.shows_border && options.shows_sprites) {
            instant = std::move(picture);
        }
    }
    // Whatever the options, so that the note means the same on every
    // command line that shows the instant or the frame VICE drew (a
    // replayed frame, returned above, is neither).
    if (std::optional<std::string> note = pictures.differs_note(instant.has_value() ? &*instant : nullptr)) {
        result.notes.push_back(std::move(*note));
    }
    return result;
}

png_picture draw_memlens_file(const picture_options& options, const file_kind_row& kind, const small_file& file,
                              const std::optional<character_rom>& given_rom) {
    const c64_file_format* format = format_by_size(kind, file.size);
    if (format == nullptr) {
        refuse(options.input, std::string(kind.description) + " file has " + sizes_text(kind) + ", this one has " +
                                  std::to_string(file.size));
    }
    const std::uint16_t load_address = le16(std::span(file.bytes).first<load_address_size>());
    if (load_address != format->load_address) {
        refuse(options.input, std::string(kind.description) + " file loads at " +
                                  c64_address_text(format->load_address) + ", this one at " +
                                  c64_address_text(load_address));
    }
    png_picture result;
    switch (kind.kind) {
    case file_kind::koala:
        result.image = render_koala(file.bytes);
        break;
    case file_kind::hires:
        result.image = render_hires(file.bytes);
        break;
    case file_kind::sprite_set:
        result.image = render_sprite_set(file.bytes, options.background);
        break;
    case file_kind::petscii: {
        const bool needs_rom = has_part(*format, file_part::character_set) == false;
        const std::optional<character_rom> outside = needs_rom ? rom_from_outside(given_rom) : std::nullopt;
        const character_rom* rom = outside.has_value() ? &*outside : nullptr;
        const screen_picture picture = render_petscii(
            file.bytes, *format, rom, {.rom_half = options.petscii_rom_half, .background = options.background});
        if (picture.misses_rom) {
            result.notes.push_back(quoted_name(options.input) +
                                   ": no character ROM for a screen without its character set (no --chargen "
                                   "FILE, none in a VICE data folder): the cells are drawn as blocks");
        }
        result.image = picture.image;
        break;
    }
    }
    return result;
}

// --frames: the animation, or the picture of the instant as one frame when
// the replay cannot draw the first; returns the notes.
std::vector<std::string> write_animation(const picture_options& options, const given_files& given) {
    std::vector<std::string> notes;
    {
        // One reading of the file serves the snapshot and the replay.
        const regular_file input(options.input, snapshot_image_limit);
        const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(input));
        if (snapshot->model_not_known.empty() == false) {
            notes.push_back(named_text(options.input, snapshot->model_not_known));
        }
        const rom_choice choice =
            choose_character_rom(*snapshot, options.input, given.character_rom, options.character_rom_file);
        notes.insert(notes.end(), choice.notes.begin(), choice.notes.end());
        const replayed_animation animation =
            write_replayed_animation(options, input, given.replay_roms, choice.rom, given.palette);
        if (animation.frames > 0) {
            notes.insert(notes.end(), animation.notes.begin(), animation.notes.end());
            return notes;
        }
    }
    // The same rule as the one picture of --replay, with its notes.
    const png_picture drawn = draw_snapshot(options, given.character_rom, given.replay_roms);
    write_one_frame_animation(options, drawn.image, palette_colors(given.palette, drawn.model));
    return drawn.notes;
}

// A C64 file by its load address and length, or by its header, whatever
// its name: the file, when the input is a regular file short enough to be
// one and a format has it. The files memlens-rip writes beside the
// pictures: its character sets by their length (any load address), CharPad projects
// by their header, SpritePad files by their lengths.
struct picture_file {
    small_file file;
    std::optional<recognised_file> recognised;
    std::optional<character_set_file> character_set;
    std::optional<charpad_screen> charpad;
    std::optional<spritepad_file> spritepad;
    // How a user calls it, in the note and a refusal.
    std::string description;
};

std::optional<picture_file> recognise_picture_file(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) == false ||
        static_cast<std::uint64_t>(status.st_size) > memlens_file_limit ||
        static_cast<std::uint64_t>(status.st_size) < load_address_size) {
        return std::nullopt;
    }
    picture_file picture;
    picture.file = read_small_file(path, memlens_file_limit);
    const std::span<const std::uint8_t> bytes = picture.file.bytes;
    if (bytes.size() < load_address_size) {
        return std::nullopt;
    }
    const std::uint16_t load_address = le16(bytes.first<load_address_size>());
    picture.recognised = recognise_file(load_address, picture.file.size);
    picture.character_set = character_set_file_of(bytes);
    picture.charpad = charpad_screen_of(bytes);
    picture.spritepad = spritepad_file_of(bytes);
    if (picture.recognised.has_value()) {
        picture.description = std::string(picture.recognised->description);
    } else if (picture.character_set.has_value()) {
        picture.description = "a character set";
    } else if (picture.charpad.has_value()) {
        picture.description = "a CharPad project";
    } else if (picture.spritepad.has_value()) {
        picture.description = "a SpritePad sprite file";
    } else {
        return std::nullopt;
    }
    return picture;
}

// The light blue of the C64's start-up text, which a character set file's characters are
// drawn in.
constexpr std::uint8_t light_blue = 14;

// A file recognised by its load address and length or its header, drawn as
// its format shows it, with a note that names the format.
png_picture draw_picture_file(const picture_options& options, const picture_file& picture,
                              const std::optional<character_rom>& given_rom) {
    png_picture drawn;
    std::string note = options.input + ": read as " + picture.description;
    if (picture.recognised.has_value()) {
        const recognised_file& recognised = *picture.recognised;
        if (recognised.own_kind.has_value()) {
            drawn = draw_memlens_file(options, kind_row(*recognised.own_kind), picture.file, given_rom);
        } else {
            drawn.image = render_picture(recognised.kind, picture_parts_of(picture.file.bytes, *recognised.format));
        }
        note += " (loads at " + c64_address_text(recognised.format->load_address) + ", " +
                std::to_string(picture.file.size) + " bytes)";
        if (recognised.kind == picture_kind::interlace) {
            note += ": its first field is drawn";
        }
    } else if (picture.character_set.has_value()) {
        character_set_sheet_colors colors;
        colors.cell_color.fill(light_blue);
        colors.background[0] = options.background;
        drawn.image =
            render_character_set_sheet(display_mode::standard_text, picture.character_set->character_set, colors);
        note += " (loads at " + c64_address_text(picture.character_set->address) + ", " +
                std::to_string(picture.file.size) + " bytes): its 256 glyphs are drawn";
    } else if (picture.charpad.has_value()) {
        // Its screen as memlens's PETSCII file holds one, each cell in its
        // character's colour.
        const charpad_screen& screen = *picture.charpad;
        picture_parts parts;
        parts.character_set = screen.character_set;
        for (std::size_t cell = 0; cell < screen_cell_count; ++cell) {
            parts.screens[0][cell] = screen.map[cell];
            parts.color_ram[cell] = screen.character_set_colors[screen.map[cell]];
        }
        const std::vector<std::uint8_t> petscii = picture_file_bytes(petscii_format, parts);
        drawn.image = render_petscii(petscii, petscii_format, nullptr,
                                     {.background = screen.screen_color,
                                      .is_multicolor = screen.is_multicolor,
                                      .multicolor_1 = screen.multicolor_1,
                                      .multicolor_2 = screen.multicolor_2})
                          .image;
        note += " (version 5, " + std::to_string(picture.file.size) + " bytes): its 40 x 25 map is drawn";
    } else {
        const spritepad_file& pad = *picture.spritepad;
        std::vector<sheet_sprite> sheet;
        for (const spritepad_sprite& sprite : pad.sprites) {
            sheet.push_back({.data = sprite.data,
                             .color = static_cast<std::uint8_t>(sprite.attributes & 0x0f),
                             .is_multicolor = (sprite.attributes & spritepad_multicolor_bit) != 0,
                             .is_framed = false,
                             .own_multicolors = std::nullopt});
        }
        // Eight sprites in a row, a bank's 256 sixteen to a row, as the rip
        // draws them.
        const std::size_t columns = std::min<std::size_t>(pad.sprites.size(), 16);
        drawn.image = render_sprite_sheet(sheet, columns,
                                          {.background = pad.colors.background,
                                           .multicolor_1 = pad.colors.multicolor_1,
                                           .multicolor_2 = pad.colors.multicolor_2});
        note +=
            " of " + std::to_string(pad.sprites.size()) + " sprites (" + std::to_string(picture.file.size) + " bytes)";
    }
    drawn.notes.insert(drawn.notes.begin(), note);
    return drawn;
}

int run(int argc, const char* const* argv, int out_fd, int err_fd) {
    const picture_options options = read_command_line(argc, argv);
    if (options.wants_help || options.wants_version) {
        return show_help_or_version(out_fd, options.wants_help, usage_text(), program_name);
    }
    const file_kind_row* kind = kind_by_name(options.input);
    // A file memlens wrote holds pictures, not a machine to run or a frame
    // VICE drew: the command line asks for what this input cannot give (its
    // name alone says so), so it is refused as a wrong command line, not
    // drawn without.
    if (options.replays && kind != nullptr) {
        refuse_usage(std::string(options.frame_count > 0 ? "--frames" : "--replay") + " runs a snapshot's machine; " +
                     quoted_name(options.input) + " is a file that memlens wrote");
    }
    if (options.shows_drawn_frame && kind != nullptr) {
        refuse_usage("--drawn draws the frame a snapshot holds; " + quoted_name(options.input) +
                     " is a file that memlens wrote");
    }
    const std::optional<picture_file> picture = kind == nullptr ? recognise_picture_file(options.input) : std::nullopt;
    // Its content, not its name, tells this input from a snapshot: it is
    // refused as an input that is not what the options need (status 1), as
    // a file that is no snapshot is.
    if (picture.has_value()) {
        const std::string what = picture->description + " file, not a snapshot";
        if (options.replays) {
            refuse(options.input, what + ": --replay runs a snapshot's machine");
        }
        if (options.shows_drawn_frame) {
            refuse(options.input, what + ": --drawn draws the frame a snapshot holds");
        }
    }
    const given_files given = read_given_files(options);
    if (options.frame_count > 0) {
        for (const std::string& note : write_animation(options, given)) {
            say(program_name, err_fd, note);
        }
        return exit_success;
    }
    png_picture result;
    if (kind != nullptr) {
        result =
            draw_memlens_file(options, *kind, read_small_file(options.input, memlens_file_limit), given.character_rom);
    } else if (picture.has_value()) {
        result = draw_picture_file(options, *picture, given.character_rom);
    } else {
        result = draw_snapshot(options, given.character_rom, given.replay_roms);
    }
    write_output_file(options.output,
                      encode_png(result.image, palette_colors(given.palette, result.model), options.scale),
                      output_replacing_rule(options));
    for (const std::string& note : result.notes) {
        say(program_name, err_fd, note);
    }
    return exit_success;
}

}  // namespace

int run_png_program(int argc, const char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd, err_fd); });
}

}  // namespace memlens
