#include "png/png_program.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/character_rom_search.h"
#include "common/companion_run.h"
#include "common/hex_text.h"
#include "common/output_writer.h"
#include "common/palette_choice.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "common/text_output.h"
#include "common/vice_snapshot.h"
#include "companion/given_files.h"
#include "companion/snapshot_pictures.h"
#include "picture/drawn_picture.h"
#include "picture/file_render.h"
#include "picture/png_encode.h"
#include "picture/screen_render.h"
#include "picture/snapshot_screen.h"
#include "png/command_line.h"
#include "png/replayed_screen.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-png";
// Every file memlens writes is far smaller; a longer file is refused by
// its size alone, without reading it.
constexpr std::uint64_t memlens_file_limit = 65536;

struct drawn_picture {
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

drawn_picture draw_snapshot(const picture_options& options, const std::optional<character_rom>& given_rom,
                            const given_replay_roms& given_replay) {
    // One reading of the file serves the picture and the replay.
    const regular_file input(options.input, snapshot_image_limit);
    const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(input));
    drawn_picture drawn;
    drawn.model = snapshot->model.value_or(vic_model::mos6569r3);
    if (snapshot->model_not_known.empty() == false) {
        drawn.notes.push_back(options.input + ": " + snapshot->model_not_known);
    }
    const rom_choice choice = choose_character_rom(*snapshot, options.input, given_rom, options.character_rom_file);
    if (options.shows_drawn_frame == false) {
        // The ROM draws nothing of the frame VICE drew: its notes would not
        // concern it.
        drawn.notes.insert(drawn.notes.end(), choice.notes.begin(), choice.notes.end());
    }
    if (options.replays) {
        replayed_screen replayed = replay_screen(options, input, given_replay, choice.rom);
        drawn.notes.insert(drawn.notes.end(), replayed.notes.begin(), replayed.notes.end());
        if (replayed.image.has_value()) {
            drawn.image = std::move(*replayed.image);
            drawn.model = replayed.model;
            return drawn;
        }
    }
    const character_rom* rom = choice.rom.has_value() ? &*choice.rom : nullptr;
    const snapshot_pictures pictures(*snapshot, options.input, rom);
    // The whole picture of the instant, once it is drawn.
    std::optional<screen_picture> instant;
    if (options.shows_drawn_frame) {
        drawn.image = stored_picture(options, *snapshot, pictures);
    } else {
        screen_picture picture = pictures.instant(options.shows_border, options.shows_sprites);
        if (std::optional<std::string> note = pictures.instant_note(picture)) {
            drawn.notes.push_back(std::move(*note));
        }
        drawn.image = picture.image;
        if (options.shows_border && options.shows_sprites) {
            instant = std::move(picture);
        }
    }
    // Whatever the options, so that the note means the same on every
    // command line that shows the instant or the frame VICE drew (a
    // replayed frame, returned above, is neither).
    if (std::optional<std::string> note = pictures.differs_note(instant.has_value() ? &*instant : nullptr)) {
        drawn.notes.push_back(std::move(*note));
    }
    return drawn;
}

drawn_picture draw_memlens_file(const picture_options& options, const file_kind_row& kind,
                                const std::optional<character_rom>& given_rom) {
    const small_file file = read_small_file(options.input, memlens_file_limit);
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
    drawn_picture drawn;
    switch (kind.kind) {
    case file_kind::koala:
        drawn.image = render_koala(file.bytes);
        break;
    case file_kind::hires:
        drawn.image = render_hires(file.bytes);
        break;
    case file_kind::sprite_set:
        drawn.image = render_sprite_set(file.bytes, options.background);
        break;
    case file_kind::petscii: {
        const bool needs_rom = has_part(*format, file_part::character_set) == false;
        const std::optional<character_rom> outside = needs_rom ? rom_from_outside(given_rom) : std::nullopt;
        const character_rom* rom = outside.has_value() ? &*outside : nullptr;
        const screen_picture picture = render_petscii(
            file.bytes, *format, rom, {.rom_half = options.petscii_rom_half, .background = options.background});
        if (picture.misses_rom) {
            drawn.notes.push_back(options.input +
                                  ": no character ROM for a screen without its character set (no --chargen "
                                  "FILE, none in a VICE data folder): the cells are drawn as blocks");
        }
        drawn.image = picture.image;
        break;
    }
    }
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
        refuse_usage("--replay runs a snapshot's machine; " + options.input + " is a file that memlens wrote");
    }
    if (options.shows_drawn_frame && kind != nullptr) {
        refuse_usage("--drawn draws the frame a snapshot holds; " + options.input + " is a file that memlens wrote");
    }
    const given_files given = read_given_files(options);
    const drawn_picture drawn = kind == nullptr ? draw_snapshot(options, given.character_rom, given.replay_roms)
                                                : draw_memlens_file(options, *kind, given.character_rom);
    write_output_file(options.output,
                      encode_png(drawn.image, palette_colors(given.palette, drawn.model), options.scale));
    for (const std::string& note : drawn.notes) {
        say(program_name, err_fd, note);
    }
    return exit_success;
}

}  // namespace

int run_png_program(int argc, const char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd, err_fd); });
}

}  // namespace memlens
