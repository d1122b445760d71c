#include "rip/frame_pictures.h"

#include <algorithm>

#include "c64/c64_file_format.h"
#include "c64/rip_formats.h"
#include "c64/vic_memory.h"
#include "c64/vic_registers.h"
#include "common/hex_text.h"
#include "picture/display_mode.h"
#include "picture/picture_file.h"
#include "picture/png_encode.h"

namespace memlens {

namespace {

constexpr std::size_t row_cells = screen_columns;
// The FLI bug: the three leftmost columns of a line whose bad line was
// forced show the $ff the chip fetched, which no file holds.
constexpr std::size_t fli_bug_pixels = 24;

display_mode mode_of_setup(const video_setup& setup) {
    const auto control_1 = static_cast<std::uint8_t>((setup.is_extended_color ? extended_color_bit : 0) |
                                                     (setup.is_bitmap ? bitmap_mode_bit : 0));
    const auto control_2 = static_cast<std::uint8_t>(setup.is_multicolor ? multicolor_mode_bit : 0);
    return mode_of(control_1, control_2);
}

// The parts a setup shows in character rows first_row to last_row, the
// other rows zero, as the chip reads them from the snapshot's memory.
struct region_parts {
    picture_parts parts;
    // The character set is the character ROM.
    bool is_rom_character_set = false;
    // ... and the ROM is not known.
    bool misses_rom = false;
};

region_parts parts_of(const c64_snapshot& snapshot, const character_rom* rom, const video_setup& setup,
                      unsigned first_row, unsigned last_row, std::uint8_t border, std::uint8_t background) {
    region_parts region;
    picture_parts& parts = region.parts;
    const vic_memory memory(snapshot.ram, setup.bank, rom);
    const auto screen = static_cast<std::uint16_t>(setup.screen - setup.bank);
    const auto data = static_cast<std::uint16_t>(setup.data - setup.bank);
    for (std::size_t row = first_row; row <= last_row && row < screen_rows; ++row) {
        for (std::size_t column = 0; column < row_cells; ++column) {
            const std::size_t cell = row * row_cells + column;
            parts.screens[0][cell] = memory.fetch(static_cast<std::uint16_t>(screen + cell));
            parts.color_ram[cell] = snapshot.color_ram[cell] & 0x0f;
            for (std::size_t y = 0; y < 8; ++y) {
                parts.bitmaps[0][cell * 8 + y] = memory.fetch(static_cast<std::uint16_t>(data + cell * 8 + y));
            }
        }
    }
    if (setup.is_bitmap == false) {
        region.is_rom_character_set = memory.is_rom_address(data);
        region.misses_rom = memory.misses_rom(data);
        for (std::size_t i = 0; i < parts.character_set.size(); ++i) {
            parts.character_set[i] = memory.fetch(static_cast<std::uint16_t>(data + i));
        }
    }
    parts.border = border & 0x0f;
    parts.background = background & 0x0f;
    return region;
}

// The colour RAM value each code is shown with most often in the rows
// that hold it, the lowest of those that tie; the screen's most common
// colour for a code not shown.
charpad_screen charpad_of(const region_parts& region, const video_setup& setup, unsigned first_row, unsigned last_row) {
    charpad_screen screen;
    screen.character_set = region.parts.character_set;
    screen.screen_color = setup.text_colors[0];
    screen.multicolor_1 = setup.text_colors[1];
    screen.multicolor_2 = setup.text_colors[2];
    screen.is_multicolor = setup.is_multicolor;
    std::array<std::array<unsigned, 16>, 256> counts{};
    std::array<unsigned, 16> all{};
    for (std::size_t cell = first_row * row_cells; cell < (last_row + 1) * row_cells && cell < 1000; ++cell) {
        const std::uint8_t code = region.parts.screens[0][cell];
        const std::uint8_t color = region.parts.color_ram[cell] & 0x0f;
        counts[code][color] += 1;
        all[color] += 1;
    }
    screen.character_color = static_cast<std::uint8_t>(std::max_element(all.begin(), all.end()) - all.begin());
    for (std::size_t code = 0; code < counts.size(); ++code) {
        const auto most = std::max_element(counts[code].begin(), counts[code].end());
        screen.character_set_colors[code] =
            *most == 0 ? screen.character_color : static_cast<std::uint8_t>(most - counts[code].begin());
    }
    std::copy(region.parts.screens[0].begin(), region.parts.screens[0].end(), screen.map.begin());
    return screen;
}

class picture_files {
public:
    picture_files(const frame_picture_request& request, frame_pictures& out) : request_(request), out_(out) {}

    void add(std::string name, std::vector<std::uint8_t> bytes, std::vector<std::string>& listed) {
        listed.push_back(name);
        out_.files.push_back({std::move(name), std::move(bytes)});
    }

    // The editors' formats of `kind`, named `prefix` + their suffix: the
    // ones always written and the ones asked for.
    void add_editor_formats(picture_kind kind, const std::string& prefix, const picture_parts& parts,
                            std::vector<std::string>& listed) {
        for (const picture_format_row& row : picture_formats()) {
            const bool is_asked =
                std::find(request_.formats.begin(), request_.formats.end(), &row) != request_.formats.end();
            if (row.kind == kind && (row.use == format_use::always || is_asked)) {
                add(prefix + std::string(row.suffix), picture_file_bytes(row.format, parts), listed);
            }
        }
    }

    // A text screen's CharPad project; none in the extended colour mode,
    // which CharPad does not have, or without the ROM the character set is (said
    // here unless `says_missing_character_set` is false: the character set's
    // note says it).
    void add_charpad(const region_parts& region, const video_setup& setup, unsigned first_row, unsigned last_row,
                     const std::string& prefix, std::vector<std::string>& listed,
                     bool says_missing_character_set = true) {
        if (setup.is_extended_color) {
            out_.notes.push_back(request_.input + ": no " + prefix + ".ctm: CharPad has no extended colour mode");
            return;
        }
        if (region.misses_rom) {
            if (says_missing_character_set == false) {
                return;
            }
            out_.notes.push_back(request_.input + ": no " + prefix + ".ctm: the font at " +
                                 c64_address_text(setup.data) + " is the character ROM, and there is none");
            return;
        }
        add(prefix + ".ctm", charpad_file_bytes(charpad_of(region, setup, first_row, last_row)), listed);
    }

private:
    const frame_picture_request& request_;
    frame_pictures& out_;
};

}  // namespace

frame_pictures instant_pictures(const c64_snapshot& snapshot, const character_rom* rom,
                                const frame_picture_request& request) {
    frame_pictures pictures;
    picture_files files(request, pictures);
    const std::uint16_t bank = vic_bank_address(port_a_pins(snapshot.cia2_port_a, snapshot.cia2_port_a_direction));
    const video_setup setup = setup_of(snapshot.vic_registers, bank);
    const display_mode mode = mode_of_setup(setup);
    if (is_invalid(mode)) {
        return pictures;
    }
    constexpr auto last_row = static_cast<unsigned>(screen_rows - 1);
    const region_parts region =
        parts_of(snapshot, rom, setup, 0, last_row, snapshot.vic_registers[border_color_register],
                 snapshot.vic_registers[background_color_register]);
    std::vector<std::string> listed;
    if (setup.is_bitmap) {
        files.add_editor_formats(setup.is_multicolor ? picture_kind::multicolor : picture_kind::hires, request.stem,
                                 region.parts, listed);
    } else {
        files.add_charpad(region, setup, 0, last_row, request.stem, listed, false);
    }
    return pictures;
}

namespace {

// The files of one region of several, named region-K-....
void add_region(const c64_snapshot& snapshot, const character_rom* rom, const frame_region& region, std::size_t number,
                std::uint8_t border, std::uint8_t background, picture_files& files, frame_pictures& pictures,
                const std::string& input) {
    listed_region listed{.region = region, .mode = std::string(mode_name(mode_of_setup(region.setup))), .files = {}};
    const std::string prefix = "region-" + std::to_string(number);
    const display_mode mode = mode_of_setup(region.setup);
    if (number > region_file_limit) {
        pictures.regions.push_back(std::move(listed));
        return;
    }
    if (is_invalid(mode)) {
        pictures.notes.push_back(input + ": region " + std::to_string(number) + " is in the " +
                                 std::string(mode_name(mode)) + " mode, which shows black: no files of it");
        pictures.regions.push_back(std::move(listed));
        return;
    }
    const region_parts parts =
        parts_of(snapshot, rom, region.setup, region.first_row, region.last_row, border, background);
    if (region.setup.is_bitmap) {
        const bool is_multicolor = region.setup.is_multicolor;
        const file_kind_row& own = kind_row(is_multicolor ? file_kind::koala : file_kind::hires);
        files.add(prefix + std::string(own.suffix),
                  picture_file_bytes(is_multicolor ? koala_format : hires_format, parts.parts), listed.files);
        files.add_editor_formats(is_multicolor ? picture_kind::multicolor : picture_kind::hires, prefix, parts.parts,
                                 listed.files);
    } else {
        const c64_file_format& format =
            parts.is_rom_character_set ? petscii_without_character_set_format : petscii_format;
        files.add(prefix + std::string(kind_row(file_kind::petscii).suffix), picture_file_bytes(format, parts.parts),
                  listed.files);
        if (parts.misses_rom) {
            pictures.notes.push_back(input + ": the font of region " + std::to_string(number) + " at " +
                                     c64_address_text(region.setup.data) +
                                     " is the character ROM, and there is none: no " + prefix + "-font.64c");
        } else {
            files.add(prefix + "-font.64c", character_set_file_bytes(region.setup.data, parts.parts.character_set),
                      listed.files);
        }
        files.add_charpad(parts, region.setup, region.first_row, region.last_row, prefix, listed.files);
    }
    pictures.regions.push_back(std::move(listed));
}

// How many pixels of the picture right of its `bug` leftmost columns
// differ from the frame's display window.
std::size_t pixels_unlike_frame(const indexed_image& picture, const indexed_image& frame, const visible_frame& view,
                                std::size_t bug) {
    std::size_t differ = 0;
    for (std::size_t y = 0; y < picture.height; ++y) {
        for (std::size_t x = bug; x < picture.width; ++x) {
            const std::size_t fx = view.window_left + x;
            const std::size_t fy = view.window_top + y;
            if (fx >= frame.width || fy >= frame.height || frame.at(fx, fy) != picture.at(x, y)) {
                differ += 1;
            }
        }
    }
    return differ;
}

// The parts of an FLI or AFLI picture as the snapshot's memory holds them,
// when the file can hold what the chip shows; otherwise none and a note.
std::optional<picture_parts> fli_parts(const c64_snapshot& snapshot, const character_rom* rom, const fli_picture& fli,
                                       const frame_picture_request& request, frame_pictures& pictures) {
    picture_parts parts;
    const vic_memory memory(snapshot.ram, fli.bank, rom);
    for (std::size_t i = 0; i < bitmap_size; ++i) {
        parts.bitmaps[0][i] = memory.fetch(static_cast<std::uint16_t>(fli.bitmap - fli.bank + i));
    }
    for (std::size_t k = 0; k < fli.screens.size(); ++k) {
        for (std::size_t cell = 0; cell < screen_cell_count; ++cell) {
            parts.screens[k][cell] = memory.fetch(static_cast<std::uint16_t>(fli.screens[k] - fli.bank + cell));
        }
    }
    for (std::size_t cell = 0; cell < screen_cell_count; ++cell) {
        parts.color_ram[cell] = snapshot.color_ram[cell] & 0x0f;
    }
    parts.row_backgrounds = fli.backgrounds;
    parts.background = fli.backgrounds[0];
    const std::string name = fli.kind == picture_kind::fli ? "FLI" : "AFLI";
    const std::string suffix = fli.kind == picture_kind::fli ? ".bml" : ".afl";
    // Past the last bad line the chip repeats the last fetched colours;
    // the file shows its own screen's row there.
    for (std::size_t r = 0; r < window_lines; ++r) {
        const std::size_t first_cell = (r / 8) * screen_columns;
        for (std::size_t cell = first_cell; cell < first_cell + screen_columns; ++cell) {
            const std::uint8_t shown = memory.fetch(static_cast<std::uint16_t>(fli.shown_screens[r] - fli.bank + cell));
            if (shown != parts.screens[r % fli.screens.size()][cell]) {
                pictures.notes.push_back(request.input + ": the frame shows an " + name + " picture, but pixel row " +
                                         std::to_string(r) + " shows the colours of the screen at " +
                                         c64_address_text(fli.shown_screens[r]) + ", which the file cannot hold: no " +
                                         suffix + "; its regions are written instead");
                return std::nullopt;
            }
        }
    }
    return parts;
}

// A note when the replayed frame differs from `picture` outside the FLI bug
// (or, with `bug` 0, anywhere): the chip shows the file's picture, the
// replay does not draw it so.
void check_against_frame(const indexed_image& picture, const frame_replay& replay, std::size_t bug,
                         const std::string& what, const frame_picture_request& request, frame_pictures& pictures) {
    const visible_frame view = visible_frame_of(standard_of(replay.model));
    if (const std::size_t differ = pixels_unlike_frame(picture, *replay.frame, view, bug); differ != 0) {
        pictures.notes.push_back(request.input + ": " + std::to_string(differ) + " pixels of the replayed frame" +
                                 (bug != 0 ? " outside the FLI bug" : "") + " differ from the " + what +
                                 " the registers and memory show: the replay does not draw this picture as the "
                                 "chip does");
    }
}

listed_region whole_window(const std::string& mode, std::uint16_t bank, std::uint16_t screen, std::uint16_t bitmap,
                           bool is_multicolor) {
    listed_region listed{.region = {.first_line = window_first_line,
                                    .last_line = window_first_line + window_lines - 1,
                                    .first_row = 0,
                                    .last_row = static_cast<unsigned>(screen_rows - 1),
                                    .setup = {}},
                         .mode = mode,
                         .files = {}};
    listed.region.setup.is_bitmap = true;
    listed.region.setup.is_multicolor = is_multicolor;
    listed.region.setup.bank = bank;
    listed.region.setup.data = bitmap;
    listed.region.setup.screen = screen;
    return listed;
}

// The FLI or AFLI file and its picture, when the picture the file holds is
// the one the chip shows; otherwise a note, and the regions stand.
bool add_fli(const c64_snapshot& snapshot, const character_rom* rom, const frame_replay& replay, const fli_picture& fli,
             const frame_picture_request& request, const c64_colors& colors, picture_files& files,
             frame_pictures& pictures) {
    const std::optional<picture_parts> parts = fli_parts(snapshot, rom, fli, request, pictures);
    if (parts.has_value() == false) {
        return false;
    }
    const bool is_fli = fli.kind == picture_kind::fli;
    const std::string name = is_fli ? "FLI" : "AFLI";
    const indexed_image picture = render_picture(fli.kind, *parts);
    check_against_frame(picture, replay, fli_bug_pixels,
                        name + " picture (" + request.stem + (is_fli ? ".bml" : ".afl") + ")", request, pictures);
    listed_region listed = whole_window(name, fli.bank, fli.screens[0], fli.bitmap, is_fli);
    files.add_editor_formats(fli.kind, request.stem, *parts, listed.files);
    files.add(is_fli ? "fli.png" : "afli.png", encode_png(picture, colors, request.scale), listed.files);
    pictures.regions.push_back(std::move(listed));
    return true;
}

// Two FLI pictures in turn with the x-scroll toggled: Gunpaint's layout is
// not stated exactly enough to write, so the two fields are written as FLI
// Graph files, with a note.
bool add_ifli(const c64_snapshot& snapshot, const character_rom* rom, const frame_replay& replay,
              std::array<const fli_picture*, 2> fields, const frame_picture_request& request, const c64_colors& colors,
              picture_files& files, frame_pictures& pictures) {
    std::array<std::optional<picture_parts>, 2> parts;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        parts[k] = fli_parts(snapshot, rom, *fields[k], request, pictures);
        if (parts[k].has_value() == false) {
            return false;
        }
    }
    listed_region listed = whole_window("IFLI", fields[0]->bank, fields[0]->screens[0], fields[0]->bitmap, true);
    const picture_format_row* bml = picture_format_by_name("bml");
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string field = std::to_string(k + 1);
        files.add(request.stem + "-" + field + ".bml", picture_file_bytes(bml->format, *parts[k]), listed.files);
        files.add("fli-" + field + ".png",
                  encode_png(render_picture(picture_kind::fli, *parts[k]), colors, request.scale), listed.files);
    }
    check_against_frame(render_picture(picture_kind::fli, *parts[0]), replay, fli_bug_pixels, "first FLI field",
                        request, pictures);
    pictures.notes.push_back(request.input +
                             ": the frame and the next show an IFLI picture (two FLI pictures in turn, the x-scroll "
                             "toggled); no Gunpaint file is written, its two FLI fields are, " +
                             request.stem + "-1.bml with x-scroll 0 and " + request.stem + "-2.bml with x-scroll 1");
    pictures.regions.push_back(std::move(listed));
    return true;
}

// Two frames blended: each pixel the mean of its two colours, a palette
// entry for each pair shown.
std::vector<std::uint8_t> blend_png(const indexed_image& first, const indexed_image& second, const c64_colors& colors,
                                    std::size_t scale) {
    indexed_image blend(first.width, first.height);
    std::array<int, 256> entry_of_pair{};
    entry_of_pair.fill(-1);
    std::vector<rgb_color> palette;
    for (std::size_t i = 0; i < first.pixels.size(); ++i) {
        const std::uint8_t a = std::min(first.pixels[i], second.pixels[i]) & 0x0f;
        const std::uint8_t b = std::max(first.pixels[i], second.pixels[i]) & 0x0f;
        int& entry = entry_of_pair[a * 16u + b];
        if (entry < 0) {
            entry = static_cast<int>(palette.size());
            const rgb_color& x = colors[a];
            const rgb_color& y = colors[b];
            palette.push_back({static_cast<std::uint8_t>((x.red + y.red + 1) / 2),
                               static_cast<std::uint8_t>((x.green + y.green + 1) / 2),
                               static_cast<std::uint8_t>((x.blue + y.blue + 1) / 2)});
        }
        blend.pixels[i] = static_cast<std::uint8_t>(entry);
    }
    if (scale <= 1) {
        return encode_png_with_palette(blend, palette);
    }
    // Each pixel a square of scale x scale, as encode_png draws --scale.
    indexed_image large(blend.width * scale, blend.height * scale);
    for (std::size_t y = 0; y < large.height; ++y) {
        for (std::size_t x = 0; x < large.width; ++x) {
            large.at(x, y) = blend.at(x / scale, y / scale);
        }
    }
    return encode_png_with_palette(large, palette);
}

// The Drazlace file, its two fields and their blend.
void add_interlace(const c64_snapshot& snapshot, const character_rom* rom, const frame_replay& replay,
                   const interlace_picture& interlace, const frame_picture_request& request, const c64_colors& colors,
                   picture_files& files, frame_pictures& pictures) {
    picture_parts parts;
    const vic_memory memory(snapshot.ram, interlace.bank, rom);
    for (std::size_t field = 0; field < parts.bitmaps.size(); ++field) {
        for (std::size_t i = 0; i < bitmap_size; ++i) {
            parts.bitmaps[field][i] =
                memory.fetch(static_cast<std::uint16_t>(interlace.bitmaps[field] - interlace.bank + i));
        }
    }
    for (std::size_t cell = 0; cell < screen_cell_count; ++cell) {
        parts.screens[0][cell] = memory.fetch(static_cast<std::uint16_t>(interlace.screen - interlace.bank + cell));
        parts.color_ram[cell] = snapshot.color_ram[cell] & 0x0f;
    }
    parts.background = interlace.background;
    listed_region listed = whole_window("interlace", interlace.bank, interlace.screen, interlace.bitmaps[0], true);
    files.add_editor_formats(picture_kind::interlace, request.stem, parts, listed.files);
    const indexed_image first = render_interlace_field(parts, 0);
    const indexed_image second = render_interlace_field(parts, 1);
    files.add("interlace-1.png", encode_png(first, colors, request.scale), listed.files);
    files.add("interlace-2.png", encode_png(second, colors, request.scale), listed.files);
    files.add("interlace.png", blend_png(first, second, colors, request.scale), listed.files);
    const bool is_first_scroll_0 = interlace.is_first_frame_scroll_0;
    check_against_frame(is_first_scroll_0 ? first : second, replay, 0, "interlace field", request, pictures);
    pictures.regions.push_back(std::move(listed));
}

}  // namespace

frame_pictures replayed_pictures(const c64_snapshot& snapshot, const character_rom* rom, const frame_replay& replay,
                                 const frame_picture_request& request, const c64_colors& colors) {
    frame_pictures pictures;
    if (replay.frame.has_value() == false) {
        return pictures;
    }
    picture_files files(request, pictures);
    const std::vector<line_setup> lines = window_line_setups(replay);
    const fli_finding fli = find_fli(lines);
    if (replay.next != nullptr && replay.next->frame.has_value()) {
        const std::vector<line_setup> next_lines = window_line_setups(*replay.next);
        const fli_finding next_fli = find_fli(next_lines);
        // The x-scroll the window's lines were drawn with, whatever the
        // frame began with.
        const unsigned scroll = lines[0].control_2 & fine_scroll_mask;
        const unsigned next_scroll = next_lines[0].control_2 & fine_scroll_mask;
        if (fli.picture.has_value() && next_fli.picture.has_value() && scroll + next_scroll == 1 &&
            fli.picture->kind == picture_kind::fli && next_fli.picture->kind == picture_kind::fli) {
            const std::array<const fli_picture*, 2> fields = scroll == 0
                                                                 ? std::array{&*fli.picture, &*next_fli.picture}
                                                                 : std::array{&*next_fli.picture, &*fli.picture};
            if (add_ifli(snapshot, rom, replay, fields, request, colors, files, pictures)) {
                return pictures;
            }
        }
        // An FLI frame's screens change line by line: it is no Drazlace
        // field, whatever its x-scroll.
        const bool is_fli_like = fli.picture.has_value() || fli.near_miss.empty() == false;
        const interlace_finding interlace = is_fli_like ? interlace_finding{} : find_interlace(lines, next_lines);
        if (interlace.picture.has_value()) {
            add_interlace(snapshot, rom, replay, *interlace.picture, request, colors, files, pictures);
            return pictures;
        }
        if (interlace.near_miss.empty() == false) {
            pictures.notes.push_back(request.input +
                                     ": the frame and the next toggle the x-scroll of a multicolour bitmap as an "
                                     "interlace picture does, but " +
                                     interlace.near_miss + ": no .drl");
        }
    }
    if (fli.picture.has_value() && add_fli(snapshot, rom, replay, *fli.picture, request, colors, files, pictures)) {
        return pictures;
    }
    if (fli.near_miss.empty() == false) {
        pictures.notes.push_back(request.input +
                                 ": the frame's screens change line by line as in an FLI picture, but " +
                                 fli.near_miss + ": its regions are written, no FLI file");
    }
    const std::vector<frame_region> regions = regions_of(lines);
    const std::uint8_t border = replay.start_registers[border_color_register];
    if (regions.size() == 1) {
        pictures.regions.push_back(
            {.region = regions[0], .mode = std::string(mode_name(mode_of_setup(regions[0].setup))), .files = {}});
        return pictures;
    }
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const line_setup& first = lines[regions[k].first_line - window_first_line];
        add_region(snapshot, rom, regions[k], k + 1, border, first.background, files, pictures, request.input);
    }
    if (regions.size() > region_file_limit) {
        pictures.notes.push_back(request.input + ": the frame shows " + std::to_string(regions.size()) +
                                 " regions; the files of the first " + std::to_string(region_file_limit) +
                                 " are written, rip.json lists them all");
    }
    for (const line_setup& line : lines) {
        if (line.changes_within) {
            pictures.notes.push_back(request.input + ": line " + std::to_string(line.line) +
                                     " changes its video setup within its fetches; it counts with the setup at "
                                     "its first fetch");
            break;
        }
    }
    return pictures;
}

}  // namespace memlens
