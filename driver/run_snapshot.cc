#include "driver/run_snapshot.h"

#include "common/c64_file_format.h"
#include "driver/console.h"
#include "driver/input_file.h"
#include "driver/text.h"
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
    out.print_text(joined_text({"Opening snapshot ", "\"", input_name, "\"", " for reading..."}));
    input_file snapshot(input_name);
    out.print_text(" done.");
    out.end_line();
    if (check_snapshot_header(snapshot) == header_verdict::rejected) {
        return false;
    }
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

// Exactly one image file: the mode bits choose it.
void write_image(const machine_state& machine, const video_state& video, const std::string& output_base_name) {
    if (video.is_bitmap_mode == false) {
        write_petscii(output_base_name + std::string(petscii_format.suffix), machine, video);
    } else if (video.is_multicolor) {
        write_koala(output_base_name + std::string(koala_format.suffix), machine, video);
    } else {
        write_hires(output_base_name + std::string(hires_format.suffix), machine, video);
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
    write_sprites(output_base_name + std::string(sprite_set_format.suffix), machine, video);
    return run_outcome::complete;
}

}  // namespace memlens
