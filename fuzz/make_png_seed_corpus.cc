// Writes the memlens-png fuzzer's seed corpus into the directory named by
// its argument: snapshots of both emulators in every display mode with all
// sprite features on, with and without the ROMs, under each palette;
// running machines to replay; each file memlens writes; chip states for the
// renderer alone; each with option bits set and clear.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c64/c64_file_format.h"
#include "c64/picture_formats.h"
#include "c64/rip_formats.h"
#include "fuzz/png_fuzz_input.h"
#include "fuzz/seed_corpus.h"
#include "fuzz/seed_machines.h"

namespace memlens::png_fuzz {
namespace {

using fuzzing::seed;
using fuzzing::with_choice;
using fuzzing::x64_snapshot;

// A machine in `bank` with patterned memory, the mode of $d011 and $d016,
// and all eight sprites on, spread over the window and its border, with
// every sprite feature used by some.
c64_pieces png_pieces(std::uint8_t control_1, std::uint8_t control_2, std::uint8_t port_a) {
    c64_pieces pieces = fuzzing::patterned_pieces({.control_1 = control_1, .control_2 = control_2, .port_a = port_a});
    auto& registers = pieces.vic_registers;
    registers[0x17] = 0x33;
    registers[0x1b] = 0x0f;
    registers[0x1d] = 0x0c;
    return pieces;
}

bytes x64sc_snapshot_with_roms(const c64_pieces& pieces) {
    vice_header_fields header;
    header.format_major = 1;
    header.format_minor = 1;
    header.machine = "C64SC";
    header.version = vice_version_fields{3, 3, 0, 37152};
    return vice_snapshot_file(pieces, header, x64sc_vicii_1_1, 1, 2, true);
}

bytes memlens_file(const c64_file_format& format, unsigned seed_value) {
    bytes content = pattern(format_size(format), seed_value);
    const auto load_address = load_address_bytes(format);
    content[0] = load_address[0];
    content[1] = load_address[1];
    return content;
}

// Running machines whose frame --replay draws: the raster split of x64 and
// of x64sc, and the sprites over a text screen with the snapshot's ROMs; a
// picture seed, whose machine cannot run, falls back.
void add_replay_seeds(std::vector<seed>& seeds) {
    const std::unique_ptr<replay_state> split = fuzzing::raster_split_machine();
    std::unique_ptr<replay_state> sprites = fuzzing::sprites_on_text_machine();
    fuzzing::give_patterned_roms(*sprites);
    seeds.push_back(with_choice("replay-raster-split-x64", {snapshot_input, replay_bit},
                                replay_state_file(*split, fuzzing::x64_machine_kinds)));
    seeds.push_back(with_choice("replay-raster-split-x64sc",
                                {snapshot_input | no_sprites_bit | lower_case_bit, replay_bit | fuzzing::vice_option},
                                replay_state_file(*split, fuzzing::x64sc_machine_kinds)));
    seeds.push_back(with_choice("replay-sprites-roms-x64sc", {snapshot_input | scale_bit, replay_bit},
                                replay_state_file(*sprites, fuzzing::x64sc_machine_kinds)));
    seeds.push_back(with_choice("replay-sprites-roms-trunk", {named_snapshot_input | no_border_bit, replay_bit},
                                replay_state_file(*sprites, fuzzing::trunk_machine_kinds)));
    seeds.push_back(
        with_choice("replay-fallback", {snapshot_input, replay_bit}, x64_snapshot(png_pieces(0x1b, 0x08, 0x97))));
    // --frames 3, as an animated PNG and as a GIF.
    seeds.push_back(with_choice("frames-raster-split-x64sc", {snapshot_input, replay_bit | frames_bit},
                                replay_state_file(*split, fuzzing::x64sc_machine_kinds)));
    seeds.push_back(with_choice("frames-sprites-roms-gif", {snapshot_input | lower_case_bit, replay_bit | frames_bit},
                                replay_state_file(*sprites, fuzzing::trunk_machine_kinds)));
}

// Every C64 file memlens-png tells by its load address and length or its
// header, under a name of no memlens file: each editor's format, memlens's
// Koala (once with --replay, which refuses it), a font, a CharPad project
// and the two SpritePad files.
void add_picture_file_seeds(std::vector<seed>& seeds) {
    unsigned seed_value = 20;
    for (const picture_format_row& row : picture_formats()) {
        seeds.push_back(with_choice("picture-" + std::string(row.name), {named_snapshot_input, 0},
                                    memlens_file(row.format, seed_value++)));
    }
    seeds.push_back(with_choice("picture-koala-named", {named_snapshot_input, 0}, memlens_file(koala_format, 40)));
    seeds.push_back(
        with_choice("picture-koala-replay", {named_snapshot_input, replay_bit}, memlens_file(koala_format, 41)));
    seeds.push_back(with_choice("picture-font", {named_snapshot_input, 0}, pattern(character_set_file_size, 42)));
    charpad_screen screen;
    const bytes characters = pattern(screen.character_set.size(), 43);
    std::copy(characters.begin(), characters.end(), screen.character_set.begin());
    for (std::size_t cell = 0; cell < screen.map.size(); ++cell) {
        screen.map[cell] = static_cast<std::uint8_t>(cell * 7);
    }
    screen.is_multicolor = true;
    seeds.push_back(with_choice("picture-charpad", {named_snapshot_input, 0}, charpad_file_bytes(screen)));
    seeds.push_back(with_choice("picture-spritepad", {named_snapshot_input, 0}, pattern(spritepad_file_size(8), 44)));
    seeds.push_back(
        with_choice("picture-spritepad-bank", {named_snapshot_input, 0}, pattern(spritepad_file_size(256), 45)));
}

std::vector<seed> all_seeds() {
    std::vector<seed> seeds;
    struct mode {
        const char* name;
        std::uint8_t control_1;
        std::uint8_t control_2;
    };
    const mode modes[] = {
        {"text", 0x1b, 0x08},           {"multicolour-text", 0x1b, 0x18},           {"extended-text", 0x5b, 0x08},
        {"hires-bitmap", 0x3b, 0x08},   {"multicolour-bitmap", 0x3b, 0x18},         {"invalid-text", 0x5b, 0x18},
        {"invalid-bitmap", 0x7b, 0x08}, {"invalid-multicolour-bitmap", 0x7f, 0x1f}, {"scrolled-24-38", 0x14, 0x03},
        {"display-off", 0x0b, 0x08},
    };
    // Banks 0 and 1: with and without the ROM in the chip's view.
    const std::uint8_t port_values[] = {0x97, 0x96};
    unsigned n = 0;
    for (const mode& each : modes) {
        for (const std::uint8_t port_a : port_values) {
            const std::string name = std::string(each.name) + (port_a == 0x97 ? "-bank0" : "-bank1");
            const c64_pieces pieces = png_pieces(each.control_1, each.control_2, port_a);
            // Each palette in turn.
            const auto palette = static_cast<std::uint8_t>(n++ % 4);
            seeds.push_back(with_choice("x64-" + name, {snapshot_input, palette}, x64_snapshot(pieces)));
            seeds.push_back(
                with_choice("x64sc-roms-" + name, {snapshot_input, palette}, x64sc_snapshot_with_roms(pieces)));
        }
    }
    const c64_pieces text = png_pieces(0x1b, 0x08, 0x97);
    seeds.push_back(with_choice("x64-text-chargen", {snapshot_input | chargen_bit, 0}, x64_snapshot(text)));
    seeds.push_back(
        with_choice("x64sc-text-chargen", {snapshot_input | chargen_bit, 0}, x64sc_snapshot_with_roms(text)));
    seeds.push_back(
        with_choice("x64-text-bare", {snapshot_input | no_border_bit | no_sprites_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("x64-text-scaled", {snapshot_input | scale_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("named-snapshot", {named_snapshot_input, 0}, x64_snapshot(text)));
    // The frame VICE drew: a whole one is beyond the inputs' length, so the
    // tails here claim their sizes and are cut short, and one is of a VICE
    // before 3.6.
    for (const std::uint32_t pixel_bytes : {0u, 1000u}) {
        c64_pieces drawn = text;
        drawn.chip_model = 3;
        drawn.draw_buffer = draw_buffer_fields{
            .raster_line = 100, .width = 384, .height = 275, .pitch = 384, .pixels = pattern(pixel_bytes, 12)};
        vice_header_fields header;
        seeds.push_back(with_choice("x64sc-drawn-cut-" + std::to_string(pixel_bytes),
                                    {snapshot_input | lower_case_bit, 0},
                                    vice_snapshot_file(drawn, header, x64sc_vicii_1_3, 1, 5, false)));
    }
    seeds.push_back(
        with_choice("x64-drawn-none", {snapshot_input | lower_case_bit | no_sprites_bit, 0}, x64_snapshot(text)));
    add_replay_seeds(seeds);
    seeds.push_back(with_choice("unwritable", {unwritable_input, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("koala", {koala_input, fuzzing::vice_option}, memlens_file(koala_format, 1)));
    seeds.push_back(with_choice("hires", {hires_input, 0}, memlens_file(hires_format, 2)));
    seeds.push_back(with_choice("petscii", {petscii_input, 0}, memlens_file(petscii_format, 3)));
    seeds.push_back(
        with_choice("petscii-rom", {petscii_input, 0}, memlens_file(petscii_without_character_set_format, 4)));
    seeds.push_back(with_choice("petscii-chargen-lower", {petscii_input | chargen_bit | lower_case_bit, 0},
                                memlens_file(petscii_without_character_set_format, 5)));
    seeds.push_back(
        with_choice("sprite-set", {sprite_set_input, fuzzing::colodore_option}, memlens_file(sprite_set_format, 6)));
    seeds.push_back(
        with_choice("sprite-set-scaled", {sprite_set_input | scale_bit, 0}, memlens_file(sprite_set_format, 7)));
    seeds.push_back(with_choice("koala-short", {koala_input, 0}, bytes(100, 0)));
    add_picture_file_seeds(seeds);
    seeds.push_back(with_choice("chip-state", {chip_state_input, 0}, pattern(300, 8)));
    seeds.push_back(
        with_choice("chip-state-rom-bare", {chip_state_input | chargen_bit | no_border_bit, 0}, pattern(97, 9)));
    seeds.push_back(with_choice("chip-state-empty", {chip_state_input, 0}, {}));
    return seeds;
}

}  // namespace
}  // namespace memlens::png_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_png_seed_corpus", argc, argv, memlens::png_fuzz::all_seeds());
}
