/*
 * Each function builds a layout and passes it to write_layout in one expression. The layout's RAM
 * and register parts are views into `machine` and `video`, so both must stay alive and unchanged
 * until the call returns.
 */
#include "export/writers.h"

#include "export/image_layouts.h"
#include "export/layout_writer.h"
#include "export/sprite_set_layout.h"

namespace memlens {

void write_koala(const std::string& name, const machine_state& machine, const video_state& video) {
    write_layout(name, koala_layout(machine, video));
}

void write_hires(const std::string& name, const machine_state& machine, const video_state& video) {
    write_layout(name, hires_layout(machine, video));
}

void write_petscii(const std::string& name, const machine_state& machine, const video_state& video) {
    write_layout(name, petscii_layout(machine, video));
}

void write_sprites(const std::string& name, const machine_state& machine, const video_state& video) {
    write_layout(name, sprite_set_layout(machine, video));
}

}  // namespace memlens
