#include "rip/page/link_path.h"

#include "common/hex_text.h"

namespace memlens {

namespace {

bool is_unreserved(char each) {
    return (each >= 'A' && each <= 'Z') || (each >= 'a' && each <= 'z') || (each >= '0' && each <= '9') ||
           each == '-' || each == '.' || each == '_' || each == '~';
}

}  // namespace

std::string link_path(std::string_view relative_path) {
    std::string link;
    link.reserve(relative_path.size());
    for (const char each : relative_path) {
        if (each == '/' || is_unreserved(each)) {
            link.push_back(each);
        } else {
            // Appended piece by piece: GCC 12 takes the inlined
            // "%" + std::string for an overlapping copy and warns.
            link.push_back('%');
            link += hex_digits(static_cast<unsigned char>(each), 2, hex_letters::upper_case);
        }
    }
    return link;
}

}  // namespace memlens
