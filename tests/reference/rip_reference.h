// The test oracles' own reading of what memlens-rip writes for a machine:
// the font file, the SpritePad files, every pixel of the font sheet and of
// the two sprite sheets, and the text of rip.json, worked out from the
// registers, the memories and the ROM with the rules of vic_rules.h alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace memlens::reference {

// A machine as a snapshot holds it.
struct rip_machine {
    std::span<const std::uint8_t> ram;            // 65536 bytes
    std::span<const std::uint8_t> vic_registers;  // $d000-$d03f
    std::span<const std::uint8_t> color_ram;      // at least 1000 values
    std::uint8_t port_a = 0;
    std::uint8_t port_a_direction = 0;
    std::span<const std::uint8_t> rom;  // 4096 bytes, or empty: none known
};

// The bank the chip reads: port A's pins.
std::uint16_t rip_bank(const rip_machine& machine);

// The mode's name as rip.json gives it: "standard text", "multicolor text",
// "extended color text", "hires bitmap", "multicolor bitmap", or
// "invalid ..." of the three extended-colour combinations beside text.
std::string mode_name(std::uint8_t d011, std::uint8_t d016);

// Whether the mode fetches a font (the text modes, the invalid multicolour
// text mode among them).
bool has_font(std::uint8_t d011, std::uint8_t d016);

// font.64c: the font's address in the bank, then its 2048 bytes as the chip
// reads them; none when the font is the ROM and no ROM is known.
std::optional<std::vector<std::uint8_t>> expected_character_set_file(const rip_machine& machine);

// sprites.spd: $d021, $d025, $d026, then for each sprite the 63 bytes of
// RAM at its address (the pointer in RAM, as memlens reads it) and its
// attribute byte.
std::vector<std::uint8_t> expected_sprites_file(const rip_machine& machine);

// bank-sprites.spd: the three colours, then the bank's 256 blocks as the
// chip reads them, each with the attribute byte of the sprite a pointer
// shows it as, else the colour and mode the other blocks take (the mode of
// most enabled sprites, the colour of the first enabled one of that mode).
std::vector<std::uint8_t> expected_bank_sprites_file(const rip_machine& machine);

// The colour of pixel (x, y) of font.png (145 x 145).
std::uint8_t character_set_sheet_pixel(const rip_machine& machine, std::size_t x, std::size_t y);

// The colour of pixel (x, y) of sprites.png (201 x 23) and of
// bank-sprites.png (401 x 353).
std::uint8_t sprite_strip_pixel(const rip_machine& machine, std::size_t x, std::size_t y);
// `is_neutral` is bank_sheet_is_neutral(machine), worked out once a sheet.
std::uint8_t bank_sheet_pixel(const rip_machine& machine, bool is_neutral, std::size_t x, std::size_t y);

// Whether bank-sprites.png is drawn in the neutral colours: no sprite is
// enabled, or the registers' colours would draw some dot of some block in
// the background's colour.
bool bank_sheet_is_neutral(const rip_machine& machine);

// The header fields that rip.json repeats.
struct rip_header {
    std::string machine;
    std::string format;                       // "1.1", "2.0"
    std::optional<std::string> vice_version;  // "3.6.1 r0"
    // The VIC-II model as its users name it ("6569", "6567"); none for x64.
    std::optional<std::string> chip;
    // "PAL", "NTSC", "PAL-N".
    std::string standard = "PAL";
    bool has_drawn_frame = false;
};

// What rip.json says of the replayed frame: no frame and why (empty: no
// replay was run), so no chip it was replayed as, and no sprites shown.
struct rip_replay_outcome {
    std::string fallback;
};

// rip.json's text: indented by two, a line end at its end; `palette` is
// the name of the palette the run was given, "pepto" when none; the
// pictures were drawn at --scale 1.
std::string expected_rip_json(const rip_machine& machine, const rip_header& header, const std::string& input,
                              const std::vector<std::pair<std::string, std::size_t>>& files,
                              const std::vector<std::string>& notes, const rip_replay_outcome& replay,
                              const std::string& palette = "pepto");

}  // namespace memlens::reference
