#include "fuzz/run_model.h"

#include <string_view>
#include <utility>

#include "fuzz/snapshot_model.h"

namespace memlens::fuzzing {

namespace {

constexpr std::size_t longest_text = 255;

// Exit statuses and the error numbers that the files laid out by the
// harness can give.
constexpr int exit_complete = 0;
constexpr int exit_usage_or_rejected = 1;
constexpr int error_not_found = 2;
constexpr int error_name_too_long = 3;
constexpr int error_access_denied = 5;
constexpr int error_read_past_end = 100;

constexpr std::string_view banner =
    "memlens v1.2 [18.04.2017] *** by quietOtter\n"
    "Description: Reads a vice C64 snapshot file (*.vsf) and writes the current koala/hires/petscii and a "
    "spriteset.\n";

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
bool write_output(const run_setup& setup, expected_file file, expected_run& run) {
    const std::string& base_name = setup.arguments[1];
    const std::string name = base_name + std::string(file.suffix);
    run.console += console_text(std::string(file.opening) + "\"" + name + "\"" + " for writing...");
    const int open_error = setup.open_errors[suffix_index(file.suffix)];
    if (open_error != 0) {
        run = stopped(std::move(run), open_error);
        return false;
    }
    run.console += " done.\n" + file.lines;
    run.written.push_back(std::move(file));
    return true;
}

}  // namespace

std::string console_text(std::string text) {
    if (text.size() > longest_text) {
        text.resize(longest_text);
    }
    return text;
}

expected_run predict_run(const run_setup& setup) {
    expected_run run;
    run.console = banner;
    if (setup.arguments.size() != 2) {
        run.console += console_text("Usage: " + setup.program_path + " <inname.vsf> <outname>") + "\n";
        run.console += console_text("Example: " + setup.program_path + " snapshot.vsf output") + "\n";
        run.exit_status = exit_usage_or_rejected;
        return run;
    }

    const std::string& input_name = setup.arguments[0];
    run.console += console_text("Opening snapshot \"" + input_name + "\"" + " for reading...");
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

    const reference_video video = analyse_video(reading.machine);
    run.video = video;
    run.report_offset = run.console.size();
    run.console += processing_report(video);
    if (write_output(setup, image_file(reading.machine, video), run) == false) {
        return run;
    }
    if (write_output(setup, sprite_set_file(reading.machine, video), run) == false) {
        return run;
    }
    run.exit_status = exit_complete;
    return run;
}

}  // namespace memlens::fuzzing
