/*
 * Walks a layout's parts once, in order, so that console text and file bytes come from the same
 * list. The file is created between the opening text and " done.", so a failed creation never
 * shows " done.".
 */
#include "export/layout_writer.h"

#include <cassert>

#include "driver/console.h"
#include "driver/output_file.h"
#include "driver/text.h"

namespace memlens {

namespace {

// The parts make up their format byte for byte.
[[maybe_unused]] bool fills_format(const file_layout& layout) {
    std::size_t size = 0;
    for (const layout_part& part : layout.parts) {
        size += part.bytes.size();
    }
    return layout.format != nullptr && size == format_size(*layout.format);
}

}  // namespace

void write_layout(const std::string& name, const file_layout& layout) {
    assert(fills_format(layout));
    console& out = the_console();
    out.print_text(joined_text({layout.opening, "\"", name, "\"", " for writing..."}));
    output_file file(name);
    out.print_text(" done.");
    out.end_line();
    out.print_text(layout.heading);
    for (const layout_part& part : layout.parts) {
        // A sprite's filler has bytes but no piece, and the skipped font has a piece but no bytes,
        // so text and bytes are tested separately.
        if (part.report_piece.empty() == false) {
            out.print_text(part.report_piece);
        }
        if (part.ends_line) {
            out.end_line();
        }
        if (part.bytes.empty() == false) {
            file.write(part.bytes);
        }
    }
    out.print_text("writing done.");
    out.end_line();
    file.close();
}

}  // namespace memlens
