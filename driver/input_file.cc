#include "driver/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "common/system_call.h"
#include "driver/error_number.h"
#include "driver/error_stop.h"

namespace memlens {

input_file::input_file(const std::string& name) {
    // A FIFO does not hold the open until a writer comes.
    fd_ = open_for_reading(name.c_str(), O_CLOEXEC);
    if (fd_ < 0) {
        error_stop_from_errno();
    }
    // The scan moves about in the file. What cannot be moved about in (a
    // FIFO, a socket, a terminal) fails here with ESPIPE, error 29, before
    // anything is read, with a writer or without one.
    if (::lseek(fd_, 0, SEEK_CUR) < 0) {
        error_stop_from_errno();
    }
}

input_file::~input_file() {
    close();
}

void input_file::exact_read(std::span<std::uint8_t> into) {
    if (counted_read(into) < into.size()) {
        error_stop(error_read_past_end);
    }
}

std::size_t input_file::counted_read(std::span<std::uint8_t> into) {
    const ssize_t delivered = transfer_repeating(fd_, POLLIN, [&] { return ::read(fd_, into.data(), into.size()); });
    if (delivered < 0) {
        error_stop_from_errno();
    }
    position_ += static_cast<std::uint64_t>(delivered);
    return static_cast<std::size_t>(delivered);
}

std::uint64_t input_file::current_position() const {
    return position_;
}

void input_file::move_position(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        // No file is that long, and the system call could not express it.
        error_stop(error_invalid_argument);
    }
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error_stop_from_errno();
    }
    position_ = offset;
}

bool input_file::is_at_end() const {
    struct stat status {};
    if (::fstat(fd_, &status) < 0) {
        error_stop_from_errno();
    }
    return position_ >= static_cast<std::uint64_t>(status.st_size);
}

void input_file::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace memlens
