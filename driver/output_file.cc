/*
 * Creates or empties a file on opening and stores blocks in it through one descriptor. A failed
 * open or write leaves as the exception that the error stop throws. Closing sets the descriptor to
 * -1, so the destructor after an explicit close does nothing.
 */
#include "driver/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/system_call.h"
#include "driver/error_number.h"
#include "driver/error_stop.h"

namespace memlens {

namespace {

constexpr mode_t read_write_for_all = 0666;

}  // namespace

output_file::output_file(const std::string& name) {
    fd_ = open_repeating(
        [&] { return ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, read_write_for_all); });
    if (fd_ < 0) {
        error_stop_from_errno();
    }
}

output_file::~output_file() {
    close();
}

void output_file::write(std::span<const std::uint8_t> bytes) {
    const ssize_t stored = transfer_repeating(fd_, POLLOUT, [&] { return ::write(fd_, bytes.data(), bytes.size()); });
    if (stored < 0) {
        error_stop_from_errno();
    }
    // A block stored in part is a failed write; the next write is not tried.
    if (static_cast<std::size_t>(stored) < bytes.size()) {
        // A short count sets no errno, so the error number is named here instead.
        error_stop(error_input_output);
    }
}

void output_file::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace memlens
