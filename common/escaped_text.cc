#include "common/escaped_text.h"

#include "common/hex_text.h"

namespace memlens {

namespace {

template <typename predicate_type>
std::string escaped(std::string_view text, predicate_type is_escaped) {
    std::string shown;
    shown.reserve(text.size());
    for (const char each : text) {
        const auto byte = static_cast<unsigned char>(each);
        if (is_escaped(byte)) {
            shown += "\\x" + hex_digits(byte, 2);
        } else {
            shown.push_back(each);
        }
    }
    return shown;
}

}  // namespace

std::string escaped_control_bytes(std::string_view text) {
    return escaped(text, is_control_byte);
}

std::string printable_ascii(std::string_view text) {
    return escaped(text, [](unsigned char byte) { return byte < 0x20 || byte >= 0x7f; });
}

}  // namespace memlens
