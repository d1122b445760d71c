#include "driver/run_snapshot.h"

#include "driver/console.h"
#include "driver/input_file.h"
#include "driver/text.h"
#include "export/bitmap_writer.h"
#include "export/petscii_writer.h"
#include "export/sprite_writer.h"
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

void write_image(const video_state& video, const machine_state& machine,
                 const std::string& output_base_name) {
    if (video.is_bitmap_mode == false) {
        write_petscii(output_base_name + "-petscii.bin", video, machine);
    } else if (video.is_multicolor) {
        write_koala(output_base_name + "-koala.kla", video, machine);
    } else {
        write_hires(output_base_name + "-hires.hir", video, machine);
    }
}

}  // namespace

run_outcome run_snapshot(const std::string& input_name, const std::string& output_base_name) {
    machine_state machine{};
    if (read_snapshot(input_name, machine) == false) {
        return run_outcome::header_rejected;
    }
    const video_state video = analyse_video_state(machine);
    write_image(video, machine, output_base_name);
    write_sprites(output_base_name + "-spriteset.spr", video, machine);
    return run_outcome::complete;
}

}  // namespace memlens
