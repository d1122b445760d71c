#include "rip/run_report.h"

#include <unistd.h>

#include "common/companion_run.h"
#include "common/text_output.h"

namespace memlens {

namespace {

// Goes back to the start of the progress line and clears it to its end.
constexpr std::string_view clear_line = "\r\x1b[K";

}  // namespace

run_report::run_report(std::string_view program, int err_fd, bool is_quiet, std::size_t total)
    : program_(program),
      err_fd_(err_fd),
      shows_notes_(is_quiet == false),
      shows_progress_(is_quiet == false && ::isatty(err_fd) == 1),
      outcomes_(total) {}

void run_report::finish(std::size_t index, input_outcome outcome) {
    const std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[index] = std::move(outcome);
    outcomes_[index].is_done = true;
    done_ += 1;
    if (outcomes_[index].lacks_roms) {
        lacking_roms_ += 1;
    }
    if (outcomes_[index].card.is_skipped) {
        skipped_ += 1;
    } else if (outcomes_[index].card.is_ripped == false) {
        refused_ += 1;
    }
    for (; said_ < outcomes_.size() && outcomes_[said_].is_done; ++said_) {
        input_outcome& next = outcomes_[said_];
        if (next.errors.empty() == false || (shows_notes_ && next.notes.empty() == false)) {
            clear_progress();
        }
        for (const std::string& line : next.errors) {
            say(program_, err_fd_, line);
        }
        if (shows_notes_) {
            for (const std::string& line : next.notes) {
                say(program_, err_fd_, line);
            }
        }
        next.errors.clear();
        next.notes.clear();
    }
    show_progress();
}

void run_report::say_now(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    clear_progress();
    say(program_, err_fd_, line);
    show_progress();
}

std::vector<rip_card> run_report::cards() {
    clear_progress();
    std::vector<rip_card> cards;
    cards.reserve(outcomes_.size());
    for (input_outcome& outcome : outcomes_) {
        cards.push_back(std::move(outcome.card));
    }
    return cards;
}

void run_report::show_progress() {
    if (shows_progress_) {
        write_text(err_fd_, std::string(clear_line) + std::to_string(done_) + "/" + std::to_string(outcomes_.size()) +
                                " snapshots, " + std::to_string(refused_) + " refused");
        is_progress_shown_ = true;
    }
}

void run_report::clear_progress() {
    if (is_progress_shown_) {
        write_text(err_fd_, clear_line);
        is_progress_shown_ = false;
    }
}

}  // namespace memlens
