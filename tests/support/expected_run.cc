/*
 * Puts together the expected end of a run from one video analysis. The report and both files come
 * from that same analysis, so they cannot describe different modes.
 */
#include "tests/support/expected_run.h"

#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/reference/video_analysis.h"

namespace memlens::testing {

expected_run_end expected_end_of_run(const c64_machine& machine, const std::string& output_base_name) {
    const reference::video_analysis video = reference::analyse_video(machine);
    expected_run_end end;
    end.text = "reading done.\n\n" + reference::processing_report(video.report);
    // The order of this list fixes both the order of the writers' lines and that of `files`.
    for (const reference::expected_file& file :
         {reference::image_file(machine, video), reference::sprite_set_file(machine, video)}) {
        const std::string name = output_base_name + std::string(reference::row_of(file.form).suffix);
        end.text += reference::written_text(file.form, name);
        end.files.push_back({name, file.content});
    }
    return end;
}

}  // namespace memlens::testing
