#include "convert/summary.h"

#include "common/quoted_name.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

// The classic form has no place for the model: memlens and every program
// that reads only the converted file take it for PAL, which the line says
// for the other standards.
std::string chip_text(const c64_snapshot& snapshot) {
    if (snapshot.model.has_value() == false) {
        return snapshot.vic_layout == "x64sc"
                   ? "chip model byte " + std::to_string(snapshot.chip_model) + " unknown (PAL)"
                   : std::string("no chip model (PAL)");
    }
    const video_standard standard = standard_of(*snapshot.model);
    std::string text =
        "chip " + std::string(vic_model_name(*snapshot.model)) + " (" + std::string(standard_name(standard));
    if (standard != video_standard::pal) {
        text += ", drawn as PAL from the classic file";
    }
    return text + ")";
}

}  // namespace

std::string read_summary(const std::string& input_name, const c64_snapshot& snapshot) {
    using vice_format::version_text;
    const snapshot_header& header = snapshot.header;
    std::string vice = "no version block";
    if (header.version.has_value()) {
        // Appended: GCC 12 takes an inlined "VICE " + std::string for an
        // overlapping copy and warns.
        vice = "VICE ";
        vice += vice_version_text(*header.version);
    }
    return quoted_name(input_name) + ": " + vice + ", format " +
           version_text(header.format_major, header.format_minor) + ", machine " + header.machine + ", " +
           snapshot.vic_record.name + " " + version_text(snapshot.vic_record.major, snapshot.vic_record.minor) +
           " in the " + std::string(snapshot.vic_layout) + " layout, " + chip_text(snapshot);
}

}  // namespace memlens
