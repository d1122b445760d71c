// Console texts: byte strings of at most 255 characters, one byte a character.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace memlens {

// The longest text the console report holds; a longer join keeps its start.
constexpr std::size_t max_text_length = 255;

// Joins the pieces into one text and keeps its first 255 characters.
std::string joined_text(std::initializer_list<std::string_view> pieces);

}  // namespace memlens
