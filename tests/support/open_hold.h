// Holds another process inside its open() of a regular file until the test
// lets it go, so that a test can look at what the process did before it
// opened the file. The test takes a write lease on the file; an open by any
// other process then waits until the lease is given up (at most the
// system's lease-break time, 45 s by default).
#pragma once

#include <chrono>
#include <string>

namespace memlens::testing {

class open_hold {
public:
    // Takes the lease on the existing regular file at `path`, which no one
    // else may hold open. Throws std::runtime_error when the file system
    // gives no lease.
    explicit open_hold(const std::string& path);
    ~open_hold();

    open_hold(const open_hold&) = delete;
    open_hold& operator=(const open_hold&) = delete;

    // Whether another process has come to open the file within `patience`:
    // it then waits in its open() until release().
    bool wait_for_opener(std::chrono::milliseconds patience) const;

    // Gives the lease up; the waiting open goes on.
    void release();

private:
    int fd_ = -1;
};

}  // namespace memlens::testing
