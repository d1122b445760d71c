#include "rip/page/html_text.h"

#include <cstddef>
#include <cstdint>

#include "common/hex_text.h"

namespace memlens {

namespace {

constexpr std::string_view replacement_character = "\xef\xbf\xbd";

// One character read from the front of a UTF-8 text: its value and how many
// bytes it took, or, for an invalid sequence, how many bytes the one U+FFFD
// stands for.
struct decoded_character {
    bool is_valid = false;
    char32_t value = 0;
    std::size_t length = 1;
};

// The range the second byte of a sequence may take after `lead`: narrower
// than 80-BF after E0 (no overlong form), ED (no surrogate), F0 (no
// overlong form) and F4 (nothing above U+10FFFF). This is the table of
// well-formed sequences that browsers decode by.
struct byte_range {
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
};

byte_range second_byte_range(std::uint8_t lead) {
    switch (lead) {
    case 0xe0:
        return {0xa0, 0xbf};
    case 0xed:
        return {0x80, 0x9f};
    case 0xf0:
        return {0x90, 0xbf};
    case 0xf4:
        return {0x80, 0x8f};
    default:
        return {};
    }
}

decoded_character next_character(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80) {
        return {.is_valid = true, .value = lead, .length = 1};
    }
    std::size_t continuation_count = 0;
    char32_t value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        continuation_count = 1;
        value = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        continuation_count = 2;
        value = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        continuation_count = 3;
        value = lead & 0x07u;
    } else {
        // A continuation byte without its lead, C0, C1 (only ever overlong)
        // and F5-FF (beyond U+10FFFF).
        return {};
    }
    byte_range allowed = second_byte_range(lead);
    for (std::size_t i = 1; i <= continuation_count; ++i) {
        if (i >= text.size()) {
            return {.length = i};
        }
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < allowed.low || byte > allowed.high) {
            // The bytes so far are one invalid sequence; this byte starts
            // the next reading.
            return {.length = i};
        }
        value = (value << 6) | (byte & 0x3fu);
        allowed = byte_range{};
    }
    return {.is_valid = true, .value = value, .length = continuation_count + 1};
}

bool is_control_character(char32_t value) {
    return value < 0x20 || (value >= 0x7f && value <= 0x9f);
}

}  // namespace

std::string html_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (text.empty() == false) {
        const decoded_character next = next_character(text);
        if (next.is_valid == false) {
            escaped += replacement_character;
        } else if (is_control_character(next.value)) {
            escaped += "\\x" + hex_digits(next.value, 2);
        } else {
            switch (next.value) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += text.substr(0, next.length);
                break;
            }
        }
        text.remove_prefix(next.length);
    }
    return escaped;
}

}  // namespace memlens
