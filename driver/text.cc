/*
 * Joins pieces up to the length limit: with 250 characters held, a piece of eight adds its first
 * five.
 */
#include "driver/text.h"

namespace memlens {

std::string joined_text(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        if (text.size() == max_text_length) {
            break;
        }
        text.append(piece.substr(0, max_text_length - text.size()));
    }
    return text;
}

}  // namespace memlens
