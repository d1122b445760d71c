#include "driver/run_snapshot.h"

#include "c64/c64_file_format.h"
#include "driver/console.h"
#include "driver/input_file.h"
#include "driver/text.h"
#include "export/file_layout.h"
#include "export/writers.h"
#include "snapshot/header_check.h"
#include "snapshot/machine_state.h"
#include "snapshot/module_scan.h"
#include "video/video_analysis.h"
#include "video/video_state.h"

namespace memlens {

namespace {

// Reads the snapshot into `machine`; false when its header was rejected.
bool read_snapshot(const std::string& input_name, machine_state& machine) {
    console& out = the_console();
    // Printed before the open, so the report of a failed open follows this text. The fixed pieces
    // take 34 characters: a name beyond 221 shortens the text, not the name that is opened.
    out.print_text(joined_text({"Opening snapshot ", "\"", input_name, "\"", " for reading..."}));
    input_file snapshot(input_name);
    out.print_text(" done.");
    out.end_line();
    if (check_snapshot_header(snapshot) == header_verdict::rejected) {
        return false;
    }
    // The end is tested before each module, so a file without a last record also ends the scan
    // normally.
    while (snapshot.is_at_end() == false) {
        if (read_module(snapshot, machine) == scan_step::last_record) {
            break;
        }
    }
    snapshot.close();
    out.print_text("reading done.");
    out.end_line();
    out.end_line();
    return true;
}

std::string name_of(const std::string& output_base_name, file_kind kind) {
    return output_base_name + std::string(kind_row(kind).suffix);
}

// Exactly one image file: the mode bits choose it.
void write_image(const machine_state& machine, const video_state& video, const std::string& output_base_name) {
    // The suffix and the writer follow from this one value, so they cannot disagree.
    const file_kind image = image_kind(video);
    const std::string name = name_of(output_base_name, image);
    if (image == file_kind::koala) {
        write_koala(name, machine, video);
    } else if (image == file_kind::hires) {
        write_hires(name, machine, video);
    } else {
        write_petscii(name, machine, video);
    }
}

}  // namespace

run_outcome run_snapshot(const std::string& input_name, const std::string& output_base_name) {
    machine_state machine{};
    if (read_snapshot(input_name, machine) == false) {
        return run_outcome::header_rejected;
    }
    const video_state video = analyse_video_state(machine);
    write_image(machine, video, output_base_name);
    // A failure from here on leaves the image file in place.
    write_sprites(name_of(output_base_name, file_kind::sprite_set), machine, video);
    return run_outcome::complete;
}

}  // namespace memlens
