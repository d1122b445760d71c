#include "rip/frame_regions.h"

#include <algorithm>

#include "c64/vic_registers.h"

namespace memlens {

namespace {

constexpr std::uint8_t y_scroll_bits = fine_scroll_mask;
// Line-to-line screen changes in a bitmap mode that make a frame a near
// FLI: one character row's worth.
constexpr std::size_t near_fli_changes = 8;

}  // namespace

video_setup setup_of(const std::array<std::uint8_t, 64>& registers, std::uint16_t bank) {
    const std::uint8_t control_1 = registers[control_1_register];
    const std::uint8_t control_2 = registers[control_2_register];
    const std::uint8_t memory = registers[memory_pointers_register];
    video_setup setup;
    setup.is_extended_color = (control_1 & extended_color_bit) != 0;
    setup.is_bitmap = (control_1 & bitmap_mode_bit) != 0;
    setup.is_multicolor = (control_2 & multicolor_mode_bit) != 0;
    setup.bank = bank;
    setup.screen = static_cast<std::uint16_t>(bank + (memory >> 4) * 0x400);
    setup.data = setup.is_bitmap ? static_cast<std::uint16_t>(bank + (memory & 0x08) * 0x400)
                                 : static_cast<std::uint16_t>(bank + (memory & 0x0e) * 0x400);
    if (setup.is_bitmap == false) {
        const std::size_t used = setup.is_extended_color ? 4 : setup.is_multicolor ? 3 : 1;
        for (std::size_t n = 0; n < used; ++n) {
            setup.text_colors[n] = registers[background_color_register + n] & 0x0f;
        }
    }
    return setup;
}

namespace {

// Whether a write at (line, cycle) lands no later than `line`'s `cycle`.
bool is_at_or_before(unsigned write_line, unsigned write_cycle, unsigned line, unsigned cycle) {
    return write_line < line || (write_line == line && write_cycle <= cycle);
}

// The registers and bank of a frame, moved on through its writes and
// switches in the order they landed.
class frame_walk {
public:
    explicit frame_walk(const frame_replay& replay)
        : replay_(replay), registers_(replay.start_registers), bank_(replay.start_bank) {}

    // Applies everything up to `line`'s `cycle`.
    void move_to(unsigned line, unsigned cycle) {
        while (next_write_ < replay_.writes.size() &&
               is_at_or_before(replay_.writes[next_write_].line, replay_.writes[next_write_].cycle, line, cycle)) {
            const register_write& write = replay_.writes[next_write_++];
            registers_[write.reg & 0x3f] = write.value;
        }
        while (next_switch_ < replay_.bank_switches.size() &&
               is_at_or_before(replay_.bank_switches[next_switch_].line, replay_.bank_switches[next_switch_].cycle,
                               line, cycle)) {
            bank_ = replay_.bank_switches[next_switch_++].bank;
        }
    }

    const std::array<std::uint8_t, 64>& registers() const { return registers_; }
    std::uint16_t bank() const { return bank_; }

private:
    const frame_replay& replay_;
    std::array<std::uint8_t, 64> registers_;
    std::uint16_t bank_;
    std::size_t next_write_ = 0;
    std::size_t next_switch_ = 0;
};

unsigned row_of(unsigned line, std::uint8_t control_1) {
    const unsigned top = 0x30 + (control_1 & y_scroll_bits);
    if (line < top) {
        return 0;
    }
    return std::min(24u, (line - top) / 8);
}

}  // namespace

std::vector<line_setup> window_line_setups(const frame_replay& replay) {
    std::vector<line_setup> lines;
    frame_walk walk(replay);
    frame_walk ahead(replay);
    for (unsigned line = window_first_line; line < window_first_line + window_lines; ++line) {
        walk.move_to(line, setup_cycle);
        line_setup each;
        each.line = line;
        each.setup = setup_of(walk.registers(), walk.bank());
        each.control_1 = walk.registers()[control_1_register];
        each.control_2 = walk.registers()[control_2_register];
        each.background = walk.registers()[background_color_register] & 0x0f;
        ahead.move_to(line, setup_cycle + fetch_cycles - 1);
        each.changes_within = setup_of(ahead.registers(), ahead.bank()) != each.setup;
        lines.push_back(each);
    }
    return lines;
}

std::vector<frame_region> regions_of(std::span<const line_setup> lines) {
    std::vector<frame_region> regions;
    for (const line_setup& line : lines) {
        const unsigned row = row_of(line.line, line.control_1);
        if (regions.empty() == false && regions.back().setup == line.setup &&
            regions.back().last_line + 1 == line.line) {
            regions.back().last_line = line.line;
            regions.back().last_row = std::max(regions.back().last_row, row);
            continue;
        }
        regions.push_back(
            {.first_line = line.line, .last_line = line.line, .first_row = row, .last_row = row, .setup = line.setup});
    }
    return regions;
}

fli_finding find_fli(std::span<const line_setup> lines) {
    fli_finding finding;
    if (lines.size() != window_lines) {
        return finding;
    }
    std::size_t changes = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].setup.is_bitmap && lines[i - 1].setup.is_bitmap &&
            lines[i].setup.screen != lines[i - 1].setup.screen) {
            changes += 1;
        }
    }
    if (changes < near_fli_changes) {
        return finding;
    }
    const video_setup& first = lines[0].setup;
    fli_picture picture;
    picture.kind = first.is_multicolor ? picture_kind::fli : picture_kind::afli;
    picture.bank = first.bank;
    picture.bitmap = first.data;
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const line_setup& line = lines[r];
        const std::string row = "pixel row " + std::to_string(r) + " (line " + std::to_string(line.line) + ")";
        if (line.setup.is_bitmap == false || line.setup.is_extended_color) {
            finding.near_miss = row + " is not in a bitmap mode";
            return finding;
        }
        if (line.setup.is_multicolor != first.is_multicolor) {
            finding.near_miss = row + " changes between hires and multicolour";
            return finding;
        }
        if (line.setup.bank != first.bank || line.setup.data != first.data) {
            finding.near_miss = row + " shows another bitmap";
            return finding;
        }
        if (line.line <= last_bad_line && (line.control_1 & y_scroll_bits) != (line.line & y_scroll_bits)) {
            finding.near_miss = row + " is not a bad line";
            return finding;
        }
        // Past the last bad line the chip shows the colours of the last
        // one, whatever the register holds: the picture check tells.
        if (r < 8) {
            picture.screens[r] = line.setup.screen;
        } else if (line.line <= last_bad_line && line.setup.screen != picture.screens[r % 8]) {
            finding.near_miss = row + " takes another screen than pixel row " + std::to_string(r % 8);
            return finding;
        }
        picture.backgrounds[r] = line.background;
        picture.shown_screens[r] = line.line <= last_bad_line ? line.setup.screen : picture.shown_screens[r - 1];
    }
    finding.picture = picture;
    return finding;
}

interlace_finding find_interlace(std::span<const line_setup> first, std::span<const line_setup> second) {
    interlace_finding finding;
    if (first.size() != window_lines || second.size() != window_lines) {
        return finding;
    }
    const unsigned scroll_0 = first[0].control_2 & fine_scroll_mask;
    const unsigned scroll_1 = second[0].control_2 & fine_scroll_mask;
    const bool toggles = (scroll_0 == 0 && scroll_1 == 1) || (scroll_0 == 1 && scroll_1 == 0);
    const video_setup& a = first[0].setup;
    const video_setup& b = second[0].setup;
    if (toggles == false || a.is_bitmap == false || a.is_multicolor == false || a.is_extended_color ||
        b.is_bitmap == false || b.is_multicolor == false || b.is_extended_color) {
        return finding;
    }
    const auto is_steady = [](std::span<const line_setup> lines) {
        return std::all_of(lines.begin(), lines.end(), [&](const line_setup& line) {
            return line.setup == lines[0].setup && line.background == lines[0].background &&
                   (line.control_2 & fine_scroll_mask) == (lines[0].control_2 & fine_scroll_mask);
        });
    };
    if (is_steady(first) == false || is_steady(second) == false) {
        finding.near_miss = "a frame's setup, background or x-scroll changes within it";
        return finding;
    }
    if (a.bank != b.bank || a.screen != b.screen) {
        finding.near_miss = "the two frames show different screens";
        return finding;
    }
    if (first[0].background != second[0].background) {
        finding.near_miss = "the two frames have different backgrounds";
        return finding;
    }
    interlace_picture picture;
    picture.bank = a.bank;
    picture.screen = a.screen;
    picture.bitmaps = scroll_0 == 0 ? std::array{a.data, b.data} : std::array{b.data, a.data};
    picture.background = first[0].background;
    picture.is_first_frame_scroll_0 = scroll_0 == 0;
    finding.picture = picture;
    return finding;
}

}  // namespace memlens
