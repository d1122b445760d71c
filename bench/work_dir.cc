#include "bench/work_dir.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace memlens::bench {

namespace {

volatile std::sig_atomic_t stop_requested = 0;
// The directories to remove when the benchmark ends early.
std::vector<std::string> active_dirs;

void note_stop(int) {
    stop_requested = 1;
}

void remove_active_dirs() {
    std::error_code ignored;
    for (const std::string& dir : active_dirs) {
        std::filesystem::remove_all(dir, ignored);
    }
    active_dirs.clear();
}

}  // namespace

work_dir::work_dir(const std::string& parent) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    std::string pattern = parent + "/memlens-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        fatal("cannot make a work directory in " + parent + ": " + std::strerror(errno));
    }
    path_ = name.data();
    active_dirs.push_back(path_);
    // No SA_RESTART: a wait for a child returns, and the loop around it
    // sees the request. The child gets the interrupt from the terminal too.
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

work_dir::~work_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::erase(active_dirs, path_);
}

void fatal(const std::string& message) {
    std::fprintf(stderr, "memlens benchmark: %s\n", message.c_str());
    remove_active_dirs();
    std::exit(2);
}

void check_stop_request() {
    if (stop_requested != 0) {
        fatal("interrupted; work directory removed");
    }
}

bool is_stop_requested() {
    return stop_requested != 0;
}

}  // namespace memlens::bench
