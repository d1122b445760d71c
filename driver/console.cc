/*
 * Gathers printed text and sends it to one descriptor. The print methods all end in put, which
 * writes straight to a terminal and otherwise fills buffer_, emptied by write_out_buffer when full
 * or on request. Failed writes from both paths meet in fail, which stops the program until final
 * output has begun; after that it sets has_failed_, and later output is dropped.
 */
#include "driver/console.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "common/escaped_text.h"
#include "common/text_output.h"
#include "driver/error_number.h"
#include "driver/error_stop.h"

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
    put(escaped_control_bytes(name));
}

void console::print_char(char character) {
    put(std::string_view(&character, 1));
}

void console::print_number(std::uint64_t number) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion always fits
    // and its error code can be dropped.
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
        if (write_text(fd_, bytes) == false) {
            fail();
        }
        return;
    }
    // A full buffer is written out at once, so each round starts with room. From empty, 300 bytes
    // write out 256 and leave 44 waiting.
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

void console::write_out_buffer() {
    if (used_ == 0 || has_failed_) {
        return;
    }
    const std::string_view waiting(buffer_.data(), used_);
    // Emptied before the write, so that a final write-out after a failure does not send the same
    // bytes again.
    used_ = 0;
    if (write_text(fd_, waiting) == false) {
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
