#include "convert/summary.h"

#include "common/vice_format.h"

namespace memlens {

std::string read_summary(const std::string& input_name, const c64_snapshot& snapshot) {
    using vice_format::version_text;
    const snapshot_header& header = snapshot.header;
    std::string vice = "no version block";
    if (header.version.has_value()) {
        vice = "VICE " + version_text(header.version->major, header.version->minor) + "." +
               std::to_string(header.version->build) + " r" + std::to_string(header.version->revision);
    }
    return input_name + ": " + vice + ", format " + version_text(header.format_major, header.format_minor) +
           ", machine " + header.machine + ", " + snapshot.vic_record.name + " " +
           version_text(snapshot.vic_record.major, snapshot.vic_record.minor) + " in the " +
           std::string(snapshot.vic_layout) + " layout";
}

}  // namespace memlens
