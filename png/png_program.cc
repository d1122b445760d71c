#include "png/png_program.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/vice_snapshot.h"
#include "png/command_line.h"
#include "png/file_access.h"
#include "png/file_kind.h"
#include "png/file_render.h"
#include "png/picture_stop.h"
#include "png/png_encode.h"
#include "png/rom_search.h"
#include "png/screen_render.h"
#include "png/snapshot_screen.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-png";
// Every file memlens writes is far smaller; a longer file is refused by
// its size alone, without reading it.
constexpr std::uint64_t memlens_file_limit = 65536;

struct drawn_picture {
    indexed_image image;
    // Said on standard error once the picture is written.
    std::vector<std::string> notes;
};

// The character ROM from outside the input: the --chargen file when given,
// else a VICE data folder's, else none.
std::optional<character_rom> rom_from_outside(const picture_options& options) {
    if (options.character_rom_file.has_value()) {
        return read_character_rom(*options.character_rom_file);
    }
    const std::optional<std::string> found = find_vice_character_rom();
    if (found.has_value()) {
        return read_character_rom(*found);
    }
    return std::nullopt;
}

drawn_picture draw_snapshot(const picture_options& options) {
    // Read first, so that a wrong --chargen file is refused whether or not
    // the snapshot has its own ROM.
    std::optional<character_rom> given_rom;
    if (options.character_rom_file.has_value()) {
        given_rom = read_character_rom(*options.character_rom_file);
    }
    std::unique_ptr<c64_snapshot> snapshot;
    try {
        snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(options.input));
    } catch (const snapshot_refused& refusal) {
        refuse_file(options.input, refusal.what());
    }
    drawn_picture drawn;
    if (snapshot->rom_not_read.empty() == false) {
        drawn.notes.push_back(options.input + ": " + snapshot->rom_not_read + "; its character ROM is not used");
    }
    // The snapshot's own ROM is the one its machine showed; a --chargen file
    // only stands in where the snapshot has none.
    const character_rom* rom = nullptr;
    std::optional<character_rom> outside;
    if (snapshot->character_rom.has_value()) {
        rom = &*snapshot->character_rom;
        if (options.character_rom_file.has_value()) {
            drawn.notes.push_back(options.input + ": drawn with the snapshot's own character ROM, not with " +
                                  *options.character_rom_file);
        }
    } else {
        outside = given_rom.has_value() ? given_rom : rom_from_outside(options);
        rom = outside.has_value() ? &*outside : nullptr;
    }
    const screen_picture picture =
        render_screen(vic_state_of(*snapshot, rom), {options.shows_border, options.shows_sprites});
    if (picture.misses_rom) {
        drawn.notes.push_back(options.input +
                              ": no character ROM (no C64ROM record, no --chargen FILE, none in a VICE data "
                              "folder): the text cells that need it are drawn as blocks");
    }
    drawn.image = picture.image;
    return drawn;
}

std::string hex_address(std::uint16_t address) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "$";
    for (unsigned shift = 16; shift > 0; shift -= 4) {
        text += digits[(unsigned{address} >> (shift - 4)) & 0x0fu];
    }
    return text;
}

drawn_picture draw_memlens_file(const picture_options& options, file_kind kind) {
    const small_file file = read_small_file(options.input, memlens_file_limit);
    const c64_file_format* format = format_by_size(kind, file.size);
    if (format == nullptr) {
        refuse_file(options.input, std::string(kind_text(kind)) + " file has " + kind_sizes_text(kind) +
                                       ", this one has " + std::to_string(file.size));
    }
    const auto load_address = static_cast<std::uint16_t>(file.bytes[0] | (file.bytes[1] << 8));
    if (load_address != format->load_address) {
        refuse_file(options.input, std::string(kind_text(kind)) + " file loads at " +
                                       hex_address(format->load_address) + ", this one at " +
                                       hex_address(load_address));
    }
    drawn_picture drawn;
    switch (kind) {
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
        const bool needs_rom = format == &petscii_without_font_format;
        const std::optional<character_rom> outside = needs_rom ? rom_from_outside(options) : std::nullopt;
        const character_rom* rom = outside.has_value() ? &*outside : nullptr;
        const screen_picture picture =
            render_petscii(file.bytes, *format, rom, options.petscii_rom_half, options.background);
        if (picture.misses_rom) {
            drawn.notes.push_back(options.input +
                                  ": no character ROM for a screen without its character set (no --chargen "
                                  "FILE, none in a VICE data folder): the cells are drawn as blocks");
        }
        drawn.image = picture.image;
        break;
    }
    case file_kind::snapshot:
        break;
    }
    return drawn;
}

// Writes all of `text`; false when the stream refused it.
bool write_text(int fd, std::string_view text) {
    while (text.empty() == false) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void say(int fd, std::string_view line) {
    // Nothing is left to tell a user whose standard error fails.
    write_text(fd, std::string(program_name) + ": " + std::string(line) + "\n");
}

int run(int argc, const char* const* argv, int out_fd, int err_fd) {
    const picture_options options = read_command_line(argc, argv);
    if (options.wants_help || options.wants_version) {
        const std::string text = options.wants_help ? std::string(usage_text())
                                                    : std::string(program_name) + " (memlens) " MEMLENS_VERSION "\n";
        if (write_text(out_fd, text) == false) {
            refuse_file_system("standard output", "cannot write", errno);
        }
        return exit_picture_written;
    }
    const file_kind kind = kind_by_name(options.input);
    drawn_picture drawn = kind == file_kind::snapshot ? draw_snapshot(options) : draw_memlens_file(options, kind);
    if (options.scale > 1) {
        drawn.image = scaled(drawn.image, options.scale);
    }
    write_file_replacing(options.output, encode_png(drawn.image));
    for (const std::string& note : drawn.notes) {
        say(err_fd, note);
    }
    return exit_picture_written;
}

}  // namespace

int run_png_program(int argc, const char* const* argv, int out_fd, int err_fd) {
    try {
        return run(argc, argv, out_fd, err_fd);
    } catch (const picture_stop& stop) {
        say(err_fd, stop.line);
        return stop.status;
    } catch (const std::bad_alloc&) {
        say(err_fd, "out of memory");
        return exit_refused;
    }
}

}  // namespace memlens
