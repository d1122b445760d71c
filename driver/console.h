// The console: everything the program reports goes through here to one
// output stream, standard output in the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace memlens {

// Console text waits in a 256-byte buffer unless the stream is a terminal,
// where each piece is written out the moment it is printed, open lines
// included. A piece that cannot be written out ends the program through
// error_stop with error 101.
class console {
public:
    // Starts a run on the stream fd: the buffer is emptied and the terminal
    // test made once.
    void attach(int fd);

    void print_text(std::string_view text);
    // Prints a name read from the snapshot. On a terminal, every control
    // byte (0x00-0x1f, 0x7f, 0x80-0x9f) shows as \x and two hexadecimal
    // digits, so that a crafted file cannot drive the user's terminal;
    // elsewhere the bytes go out as they are, for scripts and diffs.
    void print_snapshot_name(std::string_view name);
    void print_char(char character);
    void print_number(std::uint64_t number);
    void end_line();

    // Writes out whatever waits in the buffer; a failure ends the program
    // through error_stop with error 101.
    void write_out_waiting();

    // From here on the program is ending: pieces are still printed and
    // written out, but a failure is ignored and nothing more is tried.
    void begin_final_output();

    // Writes out whatever waits, ignoring a failure; used at every end.
    void write_out_final();

private:
    static constexpr std::size_t buffer_size = 256;

    void put(std::string_view bytes);
    void write_out_buffer();
    void fail();

    int fd_ = 1;
    bool is_terminal_ = false;
    bool is_final_ = false;
    // Set when a write-out at the end failed: nothing more is tried.
    bool has_failed_ = false;
    std::size_t used_ = 0;
    std::array<char, buffer_size> buffer_{};
};

// The program's one console.
console& the_console();

}  // namespace memlens
