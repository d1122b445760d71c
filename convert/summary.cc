#include "convert/summary.h"

#include "common/vice_format.h"

namespace memlens {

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
    return input_name + ": " + vice + ", format " + version_text(header.format_major, header.format_minor) +
           ", machine " + header.machine + ", " + snapshot.vic_record.name + " " +
           version_text(snapshot.vic_record.major, snapshot.vic_record.minor) + " in the " +
           std::string(snapshot.vic_layout) + " layout";
}

}  // namespace memlens
