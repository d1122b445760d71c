#include "png/output_rule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "vice/vice_format.h"

namespace memlens {

namespace {

// The first bytes of the pictures memlens-png writes: a PNG file's eight,
// and a GIF file's six of either version.
constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 6> gif_87_signature = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> gif_89_signature = {'G', 'I', 'F', '8', '9', 'a'};

bool begins_with(std::span<const std::uint8_t> head, std::span<const std::uint8_t> signature) {
    return head.size() >= signature.size() && std::ranges::equal(head.first(signature.size()), signature);
}

// An empty file holds nothing to lose.
std::string kept_output_because(std::span<const std::uint8_t> head) {
    if (head.empty() || begins_with(head, png_signature) || begins_with(head, gif_87_signature) ||
        begins_with(head, gif_89_signature)) {
        return "";
    }
    if (vice_format::begins_with_magic(head)) {
        return "it is a VICE snapshot";
    }
    return "it is neither a PNG nor a GIF picture";
}

}  // namespace

replacing_rule output_replacing_rule(const picture_options& options) {
    return {.input = options.input, .kept_because = kept_output_because, .is_forced = options.is_forced};
}

}  // namespace memlens
