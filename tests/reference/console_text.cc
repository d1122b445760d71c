/*
 * Builds each joined text in full and cuts it afterwards, so a long name or path pushes out the
 * words behind it.
 */
#include "tests/reference/console_text.h"

namespace memlens::reference {

std::string console_text(std::string text) {
    if (text.size() > longest_console_text) {
        text.resize(longest_console_text);
    }
    return text;
}

// The cut can take the closing quote and the ending: a snapshot name fits whole up to 221
// characters, 17 + 1 + 221 + 1 + 15 = 255.
std::string opening_text(std::string_view opening, const std::string& name, std::string_view ending) {
    return console_text(std::string(opening) + "\"" + name + "\"" + std::string(ending));
}

std::string snapshot_opening(const std::string& input_name) {
    return opening_text("Opening snapshot ", input_name, " for reading...");
}

std::string banner_lines() {
    return "memlens v1.2 [18.04.2017] *** by quietOtter\n"
           "Description: Reads a vice C64 snapshot file (*.vsf) and writes the current koala/hires/petscii and a "
           "spriteset.\n";
}

// Line ends are added after the cut, so even a shortened line keeps its own.
std::string usage_lines(const std::string& program_path) {
    return console_text("Usage: " + program_path + " <inname.vsf> <outname>") + "\n" +
           console_text("Example: " + program_path + " snapshot.vsf output") + "\n";
}

}  // namespace memlens::reference
