#include "video/hex_word.h"

#include "common/hex_text.h"

namespace memlens {

std::string hex_word(std::uint16_t value) {
    return c64_address_text(value);
}

}  // namespace memlens
