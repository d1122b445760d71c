/*
 * Models the picture and sprite files in memory, with the console lines that go with them.
 * file_builder appends the blocks in file order and notes each one's offset, length and source
 * beside the bytes. The video state selects the picture's form, and part_at leads from a byte
 * offset back to the part that holds it.
 */
#include "fuzz/file_model.h"

#include <span>
#include <utility>

namespace memlens::fuzzing {

namespace {

constexpr std::size_t bitmap_length = 8000;
constexpr std::size_t screen_length = 1000;
constexpr std::size_t font_length = 2048;
constexpr std::size_t sprite_length = 63;

// Used in a fixed order: construct, add the parts as they follow in the file, then call finish
// once, which moves the result out.
class file_builder {
public:
    file_builder(std::string kind, std::string_view suffix, std::string_view opening, std::uint16_t load_address) {
        file_.kind = std::move(kind);
        file_.suffix = suffix;
        file_.opening = opening;
        // Low byte first: 0x6000 becomes 0x00, 0x60.
        const std::array<std::uint8_t, 2> address = {static_cast<std::uint8_t>(load_address & 0xff),
                                                     static_cast<std::uint8_t>(load_address >> 8)};
        add("load address", "constant " + hex_text(load_address), address);
    }

    void add(std::string what, std::string source, std::span<const std::uint8_t> bytes,
             std::optional<std::uint16_t> ram_address = std::nullopt) {
        // The content's size before the insert is the new part's offset, so the two statements
        // cannot change places. In the Koala file the offsets come to 0, 2, 8002, 9002 and 10002.
        file_.parts.push_back({std::move(what), file_.content.size(), bytes.size(), std::move(source), ram_address});
        file_.content.insert(file_.content.end(), bytes.begin(), bytes.end());
    }

    // Every block the analysis names lies inside the 64 KiB: a font at
    // $f800 ends with the last byte, a sprite at $ffc0 one byte before it.
    void add_ram(std::string what, const reference_machine& machine, std::uint16_t address, std::size_t length) {
        add(std::move(what), "RAM " + hex_text(address), std::span(machine.ram).subspan(address, length), address);
    }

    expected_file finish(std::string lines) {
        file_.lines = std::move(lines);
        // Without std::move a member would be copied on return.
        return std::move(file_);
    }

private:
    expected_file file_;
};

}  // namespace

std::string image_file_kind(const reference_video& video) {
    // The kind depends on the video state alone, so an empty machine will do. The whole file is
    // still built, so the addresses in `video` must be in range.
    return image_file(reference_machine{}, video).kind;
}

expected_file image_file(const reference_machine& machine, const reference_video& video) {
    // Multicolour counts only together with bitmap mode; a multicolour text screen takes the
    // PETSCII form below.
    if (video.is_bitmap_mode && video.is_multicolor) {
        file_builder koala("koala", koala_suffix, "Opening file ", 0x6000);
        koala.add_ram("bitmap", machine, video.bitmap, bitmap_length);
        koala.add_ram("screen", machine, video.screen, screen_length);
        koala.add("colour RAM", "colour RAM", machine.color_ram);
        koala.add("background colour", "$d021", std::span(&video.d021, 1));
        return koala.finish(
            " writing koala-image ($6000): load address, bitmap, screen, colram, background color\n"
            "writing done.\n");
    }
    if (video.is_bitmap_mode) {
        file_builder hires("hires", hires_suffix, "Opening file ", 0x6000);
        hires.add_ram("bitmap", machine, video.bitmap, bitmap_length);
        hires.add_ram("screen", machine, video.screen, screen_length);
        hires.add("border colour", "$d020", std::span(&video.d020, 1));
        return hires.finish(
            " writing hires-image ($6000): load address, bitmap, screen, border color\n"
            "writing done.\n");
    }
    file_builder petscii("PETSCII screen", petscii_suffix, "Opening file ", 0x3000);
    // Without the font no part is recorded for it, and the screen moves from offset 2050 to offset
    // 2.
    if (video.is_font_in_ram) {
        petscii.add_ram("font", machine, video.font, font_length);
    }
    petscii.add_ram("screen", machine, video.screen, screen_length);
    petscii.add("colour RAM", "colour RAM", machine.color_ram);
    petscii.add("border colour", "$d020", std::span(&video.d020, 1));
    return petscii.finish(std::string(" writing petscii ($3000): load address") +
                          (video.is_font_in_ram ? ", font" : ", skipping original font") +
                          ", screen, colram, border color\nwriting done.\n");
}

expected_file sprite_set_file(const reference_machine& machine, const reference_video& video) {
    file_builder sprites("sprite set", sprite_set_suffix, "Opening sprites ", 0x2000);
    std::string line = " writing sprites: load address";
    const std::array<std::uint8_t, 1> filler = {0};
    // The filler is a part of its own: sprite 1 covers offsets 2 to 64, its filler is at 65, and
    // sprite 2 starts at 66.
    for (std::size_t i = 0; i < video.sprites.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        sprites.add_ram("sprite " + number, machine, video.sprites[i], sprite_length);
        sprites.add("filler of sprite " + number, "constant 0", filler);
        line += ", sprite " + number;
    }
    // The last sprite's piece ends with a blank, and the closing words
    // follow on the same line.
    return sprites.finish(line + " writing done.\n");
}

const file_part& part_at(const expected_file& file, std::size_t offset) {
    // The parts lie end to end from offset 0, so the first one that ends beyond `offset` holds it.
    // In the Koala file 8001 gives the bitmap and 8002 the screen.
    for (const file_part& part : file.parts) {
        if (offset < part.offset + part.length) {
            return part;
        }
    }
    // An offset at or past the end gives the last part. There is one in every built file, since
    // the builder starts with the load address.
    return file.parts.back();
}

}  // namespace memlens::fuzzing
