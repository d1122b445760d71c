#include "tests/support/expected_run.h"

#include <cstdint>
#include <optional>

#include "tests/support/expected_files.h"

namespace memlens::testing {

namespace {

constexpr std::uint16_t character_rom_addresses[] = {0x1000, 0x1800, 0x9000, 0x9800};

bool is_character_rom(std::uint16_t font) {
    for (const std::uint16_t rom : character_rom_addresses) {
        if (font == rom) {
            return true;
        }
    }
    return false;
}

std::uint16_t address(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

report_values report_of(const c64_machine& machine) {
    report_values values;
    values.d011 = machine.vic_registers[0x11];
    values.d015 = machine.vic_registers[0x15];
    values.d016 = machine.vic_registers[0x16];
    values.d018 = machine.vic_registers[0x18];
    values.d020 = machine.vic_registers[0x20];
    values.d021 = machine.vic_registers[0x21];
    const unsigned port_a = machine.cia2_registers[0];
    const unsigned d018 = values.d018;
    // Port A selects the bank inverted: 0 is $c000, 3 is $0000.
    values.vicbank = address(0xc000u - (port_a & 0x03u) * 0x4000u);
    values.bitmap = address(values.vicbank + ((d018 & 0x08u) == 0 ? 0u : 0x2000u));
    values.font = address(values.vicbank + ((d018 >> 1) & 0x07u) * 0x0800u);
    values.screen = address(values.vicbank + (d018 >> 4) * 0x0400u);
    for (unsigned sprite = 0; sprite < values.sprites.size(); ++sprite) {
        const unsigned pointer = machine.ram.at(values.screen + 0x03f8u + sprite);
        values.sprites[sprite] = address(values.vicbank + pointer * 64u);
    }
    return values;
}

expected_run_end expected_end_of_run(const c64_machine& machine, const std::string& output_base_name) {
    const report_values values = report_of(machine);
    const bool is_bitmap_mode = (unsigned{values.d011} & 0x20u) != 0;
    const bool is_multicolor = (unsigned{values.d016} & 0x10u) != 0;
    expected_run_end end;
    end.text = "reading done.\n\n" + processing_report(values);
    if (is_bitmap_mode == false) {
        const bool has_font = is_character_rom(values.font) == false;
        const std::string name = output_base_name + "-petscii.bin";
        end.text += petscii_lines(name, has_font);
        end.files.push_back(
            {name, petscii_file(machine, has_font ? std::optional<std::uint16_t>(values.font) : std::nullopt,
                                values.screen)});
    } else if (is_multicolor) {
        const std::string name = output_base_name + "-koala.kla";
        end.text += koala_lines(name);
        end.files.push_back({name, koala_file(machine, values.bitmap, values.screen)});
    } else {
        const std::string name = output_base_name + "-hires.hir";
        end.text += hires_lines(name);
        end.files.push_back({name, hires_file(machine, values.bitmap, values.screen)});
    }
    const std::string sprite_name = output_base_name + "-spriteset.spr";
    end.text += sprite_lines(sprite_name);
    end.files.push_back({sprite_name, sprite_file(machine, values.sprites)});
    return end;
}

}  // namespace memlens::testing
