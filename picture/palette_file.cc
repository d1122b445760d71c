#include "picture/palette_file.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/escaped_text.h"
#include "common/hex_text.h"
#include "common/refusal.h"

namespace memlens {

namespace {

constexpr unsigned largest_component = 0xff;
constexpr std::size_t components_per_color = 3;
// Older files give each colour a dither value behind blue.
constexpr std::size_t most_numbers_per_line = components_per_color + 1;
// A field quoted in a message is cut to this many bytes, so that a line of
// garbage does not become a line of garbage on the terminal.
constexpr std::size_t longest_quoted_field = 16;

bool is_field_separator(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r';
}

// Printable ASCII, the separators, and every byte from 0x80 on, which is
// how UTF-8 text (an author's name in a comment) reaches us.
bool is_text_byte(std::uint8_t byte) {
    return is_field_separator(byte) || (byte >= 0x20 && byte != 0x7f);
}

int hex_digit_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// Read from a file, so shown as printable ASCII, every other byte as \xhh:
// a cut through a UTF-8 character then cuts no character of the message.
std::string quoted(std::string_view field) {
    const bool is_cut = field.size() > longest_quoted_field;
    std::string text = "'";
    text += printable_ascii(is_cut ? field.substr(0, longest_quoted_field) : field);
    text += is_cut ? "...'" : "'";
    return text;
}

class palette_reader {
public:
    explicit palette_reader(const std::string& file) : file_(file) {}

    void read_line(std::string_view line, std::size_t number) {
        for (const char c : line) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (is_text_byte(byte) == false) {
                refuse_line(number, "not text: it holds the byte 0x" + hex_digits(byte, 2));
            }
        }
        const std::vector<std::string_view> fields = fields_of(line.substr(0, line.find('#')));
        if (fields.empty()) {
            return;
        }
        if (count_ == c64_color_count) {
            refuse_line(number, "a 17th colour; a palette has " + std::to_string(c64_color_count));
        }
        if (fields.size() < components_per_color || fields.size() > most_numbers_per_line) {
            refuse_line(number,
                        "a colour is 3 hexadecimal numbers, red green blue (or 4, with a dither value), "
                        "this line has " +
                            std::to_string(fields.size()));
        }
        std::array<std::uint8_t, components_per_color> components{};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const unsigned value = number_of(fields[i], number);
            // The dither value is read, to refuse what is not a number,
            // and left: no picture of ours dithers.
            if (i < components_per_color) {
                if (value > largest_component) {
                    refuse_line(number, quoted(fields[i]) + " is above ff");
                }
                components[i] = static_cast<std::uint8_t>(value);
            }
        }
        colors_[count_] = {components[0], components[1], components[2]};
        ++count_;
    }

    c64_colors finish(std::size_t last_line) {
        if (count_ != c64_color_count) {
            refuse_line(last_line, "the file ends after " + std::to_string(count_) +
                                       (count_ == 1 ? " colour" : " colours") + "; a palette has " +
                                       std::to_string(c64_color_count));
        }
        return colors_;
    }

private:
    [[noreturn]] void refuse_line(std::size_t number, const std::string& reason) const {
        refuse(file_, "line " + std::to_string(number) + ": " + reason);
    }

    static std::vector<std::string_view> fields_of(std::string_view text) {
        std::vector<std::string_view> fields;
        std::size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && is_field_separator(static_cast<std::uint8_t>(text[at]))) {
                ++at;
            }
            const std::size_t start = at;
            while (at < text.size() && is_field_separator(static_cast<std::uint8_t>(text[at])) == false) {
                ++at;
            }
            if (at > start) {
                fields.push_back(text.substr(start, at - start));
            }
        }
        return fields;
    }

    // The value of a field of hexadecimal digits; once it is beyond ff it
    // stays just beyond, so that no count of digits can wrap it back.
    unsigned number_of(std::string_view field, std::size_t number) const {
        unsigned value = 0;
        for (const char digit : field) {
            const int digit_value = hex_digit_value(digit);
            if (digit_value < 0) {
                refuse_line(number, quoted(field) + " is not a hexadecimal number");
            }
            if (value <= largest_component) {
                value = value * 16 + static_cast<unsigned>(digit_value);
            }
        }
        return value;
    }

    const std::string& file_;
    c64_colors colors_{};
    std::size_t count_ = 0;
};

}  // namespace

c64_colors parse_palette_file(std::span<const std::uint8_t> text, const std::string& file) {
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    palette_reader reader(file);
    std::size_t number = 0;
    std::size_t start = 0;
    // A file that ends without a line end still has its last line read; an
    // empty file is one empty line, so that its refusal names line 1.
    while (start < all.size() || number == 0) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        ++number;
        reader.read_line(all.substr(start, end - start), number);
        start = end + 1;
    }
    return reader.finish(number);
}

}  // namespace memlens
