// The benchmark's scratch directory, and the ways the benchmark ends early:
// a setup failure or an interrupt. Either way the directory goes, so no
// snapshot of many megabytes or sparse gigabytes stays behind.
#pragma once

#include <string>

namespace memlens::bench {

class work_dir {
public:
    // Makes a fresh directory inside `parent` (created when missing) and
    // catches SIGINT, SIGTERM and SIGHUP so that an interrupted run can
    // still remove it.
    explicit work_dir(const std::string& parent);
    // Removes the directory with everything in it.
    ~work_dir();

    work_dir(const work_dir&) = delete;
    work_dir& operator=(const work_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Prints the message on standard error, removes the work directories and
// ends the benchmark with exit status 2.
[[noreturn]] void fatal(const std::string& message);

// Ends the benchmark like fatal when an interrupt arrived since the start.
void check_stop_request();

// True once an interrupt arrived.
bool is_stop_requested();

}  // namespace memlens::bench
