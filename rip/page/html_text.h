// Text from outside the program (a file name, a name stored in a snapshot,
// a refusal's reason) made safe to stand in an HTML page, as element content
// or inside a quoted attribute value alike.
#pragma once

#include <string>
#include <string_view>

namespace memlens {

// `text` as UTF-8 HTML text that shows the same characters:
// - the five characters HTML gives a meaning, & < > " ', as &amp; &lt; &gt;
//   &quot; &#39;;
// - the control characters U+0000-U+001F, U+007F and U+0080-U+009F (a
//   newline or tab included) as the visible text \x and two lower-case
//   hexadecimal digits of the character's number, as the programs' messages
//   on a terminal show control bytes, so a name cannot end a line, hide
//   text or slip past an attribute's quote;
// - each invalid UTF-8 sequence as one U+FFFD, in the way a browser decodes
//   the bytes (the longest start of a valid sequence counts as one, an
//   overlong form, a surrogate and a value above U+10FFFF are invalid), so
//   the page is valid UTF-8 whatever a name holds.
// Every other character stays as it is.
std::string html_escaped(std::string_view text);

}  // namespace memlens
