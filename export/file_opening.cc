/*
 * Frames the creation of an output file on the console: one text before it, the line's end after
 * it.
 */
#include "export/file_opening.h"

#include "driver/console.h"
#include "driver/text.h"

namespace memlens {

void print_opening(std::string_view opening, const std::string& name) {
    the_console().print_text(joined_text({opening, "\"", name, "\"", " for writing..."}));
}

void print_opened() {
    the_console().print_text(" done.");
    the_console().end_line();
}

}  // namespace memlens
