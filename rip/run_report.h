// What a run says on standard error while its workers rip: each input's
// refusals and notes in input order, whatever order the workers finish in,
// and on a terminal one progress line updated in place.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "rip/page/page.h"

namespace memlens {

// What one input came to: its card, and the lines to say about it.
struct input_outcome {
    rip_card card;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    // The snapshot lacked a ROM that a picture or the replay needed; the
    // run says so once for all of them.
    bool lacks_roms = false;
    bool is_done = false;
};

class run_report {
public:
    // `total` inputs; `program` names the lines. Progress is shown only
    // when `err_fd` is a terminal and the run is not quiet; notes only when
    // it is not quiet.
    run_report(std::string_view program, int err_fd, bool is_quiet, std::size_t total);

    // Input `index` is done: says the lines of every input up to the first
    // one not yet done, and shows the count. Safe from several threads.
    void finish(std::size_t index, input_outcome outcome);

    // Says `line` at once, between the lines of the inputs (the progress
    // line cleared and shown again): a line of the run's own.
    void say_now(const std::string& line);

    // Every card, in input order; clears the progress line. Called once
    // the workers are done.
    std::vector<rip_card> cards();

    std::size_t refused() const { return refused_; }
    std::size_t skipped() const { return skipped_; }
    std::size_t lacking_roms() const { return lacking_roms_; }

private:
    void show_progress();
    void clear_progress();

    std::string program_;
    int err_fd_;
    bool shows_notes_;
    bool shows_progress_;
    bool is_progress_shown_ = false;
    std::mutex mutex_;
    std::vector<input_outcome> outcomes_;
    std::size_t said_ = 0;
    std::size_t done_ = 0;
    std::size_t refused_ = 0;
    std::size_t skipped_ = 0;
    std::size_t lacking_roms_ = 0;
};

}  // namespace memlens
