/*
 * Keeps what differs between the file forms in one constant table, indexed by the enumerator's
 * value. The mode bits choose an image form, and the form's row then supplies the words from which
 * the console text of a write is put together.
 */
#include "tests/reference/file_forms.h"

#include "tests/reference/console_text.h"

namespace memlens::reference {

namespace {

// In the order of file_form.
constexpr std::array<file_form_row, 5> rows = {{
    {"koala", koala_suffix, 0x6000, "Opening file ",
     " writing koala-image ($6000): load address, bitmap, screen, colram, background color\n"
     "writing done.\n"},
    {"hires", hires_suffix, 0x6000, "Opening file ",
     " writing hires-image ($6000): load address, bitmap, screen, border color\n"
     "writing done.\n"},
    {"PETSCII screen", petscii_suffix, 0x3000, "Opening file ",
     " writing petscii ($3000): load address, font, screen, colram, border color\n"
     "writing done.\n"},
    {"PETSCII screen", petscii_suffix, 0x3000, "Opening file ",
     " writing petscii ($3000): load address, skipping original font, screen, colram, border color\n"
     "writing done.\n"},
    // The last sprite's piece ends with a blank, and the closing words
    // follow on the same line.
    {"sprite set", sprite_set_suffix, 0x2000, "Opening sprites ",
     " writing sprites: load address, sprite 1, sprite 2, sprite 3, sprite 4, sprite 5, sprite 6, sprite 7, "
     "sprite 8 writing done.\n"},
}};

}  // namespace

// The cast makes an enumerator's position its row number, so a new form needs its row at the same
// place. A value outside the table makes at() throw.
const file_form_row& row_of(file_form form) {
    return rows.at(static_cast<std::size_t>(form));
}

file_form image_form(const video_analysis& video) {
    // The multicolour flag counts only in bitmap mode; a text screen ignores it and looks at where
    // the character set lies.
    if (video.is_bitmap_mode) {
        return video.is_multicolor ? file_form::koala : file_form::hires;
    }
    return video.is_character_set_in_rom ? file_form::petscii_without_character_set
                                         : file_form::petscii_with_character_set;
}

std::string written_text(file_form form, const std::string& name) {
    const file_form_row& row = row_of(form);
    // Only the opening text is cut; " done." and the writer's lines are appended afterwards and
    // stay whole even for a very long name.
    return opening_text(row.opening, name, " for writing...") + " done.\n" + std::string(row.writer_lines);
}

}  // namespace memlens::reference
