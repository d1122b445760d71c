#include "driver/console.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "driver/error_number.h"
#include "driver/error_stop.h"
#include "driver/system_call.h"

namespace memlens {

namespace {

console program_console;

}  // namespace

console& the_console() {
    return program_console;
}

void console::attach(int fd) {
    fd_ = fd;
    is_terminal_ = ::isatty(fd) == 1;
    is_final_ = false;
    has_failed_ = false;
    used_ = 0;
}

void console::print_text(std::string_view text) {
    put(text);
}

void console::print_snapshot_name(std::string_view name) {
    if (is_terminal_ == false) {
        put(name);
        return;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string shown;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f)) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xfu];
        } else {
            shown += character;
        }
    }
    put(shown);
}

void console::print_char(char character) {
    put(std::string_view(&character, 1));
}

void console::print_number(std::uint64_t number) {
    std::array<char, 20> digits{};
    const auto [end, ignored] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    static_cast<void>(ignored);
    put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void console::end_line() {
    put("\n");
}

void console::write_out_waiting() {
    write_out_buffer();
}

void console::begin_final_output() {
    is_final_ = true;
}

void console::write_out_final() {
    is_final_ = true;
    write_out_buffer();
}

void console::put(std::string_view bytes) {
    if (has_failed_) {
        return;
    }
    if (is_terminal_) {
        if (write_all(bytes) == false) {
            fail();
        }
        return;
    }
    while (bytes.empty() == false) {
        const std::size_t room = buffer_size - used_;
        const std::size_t taken = std::min(room, bytes.size());
        std::copy_n(bytes.data(), taken, buffer_.data() + used_);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == buffer_size) {
            write_out_buffer();
            if (has_failed_) {
                return;
            }
        }
    }
}

bool console::write_all(std::string_view bytes) const {
    // A stream such as a socket may take a piece in parts; only a refusal
    // or a write that stores nothing counts as the console failing.
    while (bytes.empty() == false) {
        const ssize_t written =
            transfer_repeating(fd_, POLLOUT, [&] { return ::write(fd_, bytes.data(), bytes.size()); });
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void console::write_out_buffer() {
    if (used_ == 0 || has_failed_) {
        return;
    }
    const std::string_view waiting(buffer_.data(), used_);
    used_ = 0;
    if (write_all(waiting) == false) {
        fail();
    }
}

void console::fail() {
    if (is_final_) {
        has_failed_ = true;
        return;
    }
    error_stop(error_input_output);
}

}  // namespace memlens
