/*
 * Assembles an expected output file by appending named parts to one byte vector, noting for each
 * part where it starts and where its bytes come from. The form picks the load address and the
 * sequence of parts; the machine supplies RAM, colour RAM and registers, and a video analysis
 * supplies the block addresses. Because bytes and part list grow in the same call, an offset in
 * the content can later be traced back to its part.
 */
#include "tests/reference/expected_files.h"

#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "tests/reference/processing_report.h"

namespace memlens::reference {

namespace {

// A colour register the files end with: its index from $d000 and its name.
struct color_register {
    std::size_t index;
    std::string_view name;
};
constexpr color_register border_register = {0x20, "$d020"};
constexpr color_register background_register = {0x21, "$d021"};

// The order of the add calls is the layout of the file, as parts are only ever appended. The
// constructor puts the load address first, so the part list is never empty while building.
class file_builder {
public:
    file_builder(file_form form, const c64_machine& machine) : machine_(machine) {
        file_.form = form;
        // The address is stored low byte first: $6000 becomes the bytes $00 $60.
        const std::uint16_t load_address = row_of(form).load_address;
        const std::array<std::uint8_t, 2> address = {static_cast<std::uint8_t>(load_address & 0xffu),
                                                     static_cast<std::uint8_t>(load_address >> 8)};
        add("load address", "constant " + hex_text(load_address), address);
    }

    void add(std::string what, std::string source, std::span<const std::uint8_t> bytes,
             std::optional<std::uint16_t> ram_address = std::nullopt) {
        // The content's size is read before the insert below, which makes it the new part's
        // offset. Swapping the two statements would record the end of each part instead of its
        // start.
        file_.parts.push_back({std::move(what), file_.content.size(), bytes.size(), std::move(source), ram_address});
        file_.content.insert(file_.content.end(), bytes.begin(), bytes.end());
    }

    // Every block an analysis names lies inside the 64 KiB (a character
    // set at $f800 ends with the last byte, a sprite at $ffc0 one byte
    // before it), so only a test's own address can run past the end.
    void add_ram(std::string what, std::uint16_t address, std::size_t length) {
        // The sum is taken as std::size_t because 16 bits would wrap: $f800 + 2048 is 65536, which
        // equals the size of a 64 KiB RAM and passes, where a wrapped sum would be 0 and hide an
        // overrun.
        if (std::size_t{address} + length > machine_.ram.size()) {
            throw std::out_of_range("the " + what + " at " + hex_text(address) + " of " + std::to_string(length) +
                                    " bytes runs past the RAM");
        }
        add(std::move(what), "RAM " + hex_text(address), std::span(machine_.ram).subspan(address, length), address);
    }

    void add_color_ram() { add("colour RAM", "colour RAM", machine_.color_ram); }

    // Koala viewers draw bit pair 00 in the background colour, so the Koala
    // file ends with $d021; the others end with the border colour.
    void add_register(std::string what, color_register color) {
        add(std::move(what), std::string(color.name), std::span(machine_.vic_registers).subspan(color.index, 1));
    }

    // Moves the file out, so this is the last call on a builder.
    expected_file finish() { return std::move(file_); }

private:
    // Held by reference, not copied: the machine must outlive the builder.
    const c64_machine& machine_;
    expected_file file_;
};

}  // namespace

expected_file expected_file_of(file_form form, const c64_machine& machine, const block_addresses& blocks) {
    file_builder file(form, machine);
    // With the two address bytes in front, a Koala file comes to 2 + 8000 + 1000 + 1000 + 1 =
    // 10003 bytes.
    switch (form) {
    case file_form::koala:
        file.add_ram("bitmap", blocks.bitmap, bitmap_length);
        file.add_ram("screen", blocks.screen, screen_length);
        file.add_color_ram();
        file.add_register("background colour", background_register);
        break;
    case file_form::hires:
        file.add_ram("bitmap", blocks.bitmap, bitmap_length);
        file.add_ram("screen", blocks.screen, screen_length);
        file.add_register("border colour", border_register);
        break;
    case file_form::petscii_with_character_set:
        file.add_ram("character set", blocks.character_set, character_set_length);
        [[fallthrough]];
    case file_form::petscii_without_character_set:
        file.add_ram("screen", blocks.screen, screen_length);
        file.add_color_ram();
        file.add_register("border colour", border_register);
        break;
    case file_form::sprite_set: {
        const std::array<std::uint8_t, 1> filler = {0};
        // Each sprite takes 63 + 1 = 64 bytes, so sprite 3 starts at offset 2 + 2 * 64 = 130 and
        // its filler is at 193. The names count from 1, the array from 0.
        for (std::size_t i = 0; i < blocks.sprites.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            file.add_ram("sprite " + number, blocks.sprites[i], sprite_length);
            file.add("filler of sprite " + number, "constant 0", filler);
        }
        break;
    }
    }
    return file.finish();
}

block_addresses blocks_of(const report_values& report) {
    return {
        .bitmap = report.bitmap,
        .screen = report.screen,
        .character_set = report.character_set,
        .sprites = report.sprites,
    };
}

// Form and addresses come from the same analysis, so the blocks match the mode that chose the
// form.
expected_file image_file(const c64_machine& machine, const video_analysis& video) {
    return expected_file_of(image_form(video), machine, blocks_of(video.report));
}

expected_file sprite_set_file(const c64_machine& machine, const video_analysis& video) {
    return expected_file_of(file_form::sprite_set, machine, blocks_of(video.report));
}

const file_part& part_at(const expected_file& file, std::size_t offset) {
    // Parts lie in file order without gaps, so the first one that ends beyond the offset holds it.
    // In a Koala file the bitmap covers 2 to 8001; offset 8002 is not below its end and falls to
    // the screen.
    for (const file_part& part : file.parts) {
        if (offset < part.offset + part.length) {
            return part;
        }
    }
    // Reached for an offset at or past the end of the content. back() needs at least one part,
    // which the load address gives every file built here.
    return file.parts.back();
}

}  // namespace memlens::reference
