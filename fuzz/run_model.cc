#include "fuzz/run_model.h"

#include <string_view>
#include <utility>

#include "fuzz/snapshot_model.h"
#include "tests/reference/console_text.h"
#include "tests/reference/processing_report.h"

namespace memlens::fuzzing {

namespace {

// Exit statuses and the error numbers that the files laid out by the
// harness can give.
constexpr int exit_complete = 0;
constexpr int exit_usage_or_rejected = 1;
constexpr int error_not_found = 2;
constexpr int error_name_too_long = 3;
constexpr int error_access_denied = 5;
constexpr int error_read_past_end = 100;

expected_run stopped(expected_run run, int error_number) {
    run.exit_status = error_number;
    run.error_number = error_number;
    return run;
}

std::size_t suffix_index(std::string_view suffix) {
    std::size_t index = 0;
    while (index + 1 < output_suffixes.size() && output_suffixes[index] != suffix) {
        ++index;
    }
    return index;
}

// Opens and writes one output file; false when its opening stopped the run.
bool write_output(const run_setup& setup, reference::expected_file file, expected_run& run) {
    const reference::file_form_row& row = reference::row_of(file.form);
    const std::string& base_name = setup.arguments[1];
    const std::string name = base_name + std::string(row.suffix);
    run.console += reference::opening_text(row.opening, name, " for writing...");
    const int open_error = setup.open_errors[suffix_index(row.suffix)];
    if (open_error != 0) {
        run = stopped(std::move(run), open_error);
        return false;
    }
    run.console += " done.\n" + std::string(row.writer_lines);
    run.written.push_back(std::move(file));
    return true;
}

}  // namespace

expected_run predict_run(const run_setup& setup) {
    expected_run run;
    run.console = reference::banner_lines();
    if (setup.arguments.size() != 2) {
        run.console += reference::usage_lines(setup.program_path);
        run.exit_status = exit_usage_or_rejected;
        return run;
    }

    const std::string& input_name = setup.arguments[0];
    run.console += reference::snapshot_opening(input_name);
    switch (setup.input) {
    case input_kind::missing:
        return stopped(std::move(run), error_not_found);
    case input_kind::name_too_long:
        return stopped(std::move(run), error_name_too_long);
    case input_kind::directory:
        run.console += " done.\nsnapshot header check: ";
        return stopped(std::move(run), error_access_denied);
    case input_kind::file:
        break;
    }
    run.console += " done.\n";

    snapshot_reading reading = read_snapshot(setup.snapshot);
    run.console += reading.text;
    run.records_walked = reading.records_walked;
    if (reading.end == reading_end::rejected) {
        run.exit_status = exit_usage_or_rejected;
        return run;
    }
    if (reading.end == reading_end::cut_short) {
        return stopped(std::move(run), error_read_past_end);
    }
    run.console += "reading done.\n\n";

    const reference::video_analysis video = reference::analyse_video(reading.machine);
    run.video = video;
    run.report_offset = run.console.size();
    run.console += reference::processing_report(video.report);
    if (write_output(setup, reference::image_file(reading.machine, video), run) == false) {
        return run;
    }
    if (write_output(setup, reference::sprite_set_file(reading.machine, video), run) == false) {
        return run;
    }
    run.exit_status = exit_complete;
    return run;
}

}  // namespace memlens::fuzzing
