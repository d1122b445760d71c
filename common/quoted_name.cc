#include "common/quoted_name.h"

#include <cstdint>

namespace memlens {

namespace {

// How a byte of the name is shown, by what it is where it stands.
enum class byte_kind {
    // Never quoted, and fine inside double quotes.
    plain,
    // Never quoted, but not left to double quotes: { } and # ~ after the
    // first byte.
    plain_in_single_quotes,
    // Quoted, and fine inside double quotes: ' : space, a first # or ~.
    quoted,
    // Quoted, and not fine inside double quotes: what a shell acts on.
    shell,
    // Shown as $'...'.
    not_printable,
};

byte_kind kind_of_ascii(char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
        return byte_kind::plain;
    }
    switch (byte) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case '@':
    case ']':
    case '_':
        return byte_kind::plain;
    case '{':
    case '}':
    case '#':
    case '~':
        return byte_kind::plain_in_single_quotes;
    case ' ':
    case '\'':
    case ':':
        return byte_kind::quoted;
    default:
        break;
    }
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7f ? byte_kind::not_printable : byte_kind::shell;
}

// The length of the printable UTF-8 character at the start of `text`, or
// 0 when it starts with no such character (a byte that is no UTF-8, an
// overlong form, a surrogate, a C1 control).
std::size_t printable_character_at(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t n = 1; n < length; ++n) {
        const auto next = static_cast<unsigned char>(text[n]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3fu);
    }
    constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool is_valid = code >= shortest[length] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    return is_valid && code >= 0xa0 ? length : 0;
}

// The kinds of the name's bytes, a printable UTF-8 character's bytes all
// plain.
struct byte_view {
    byte_kind kind;
    std::size_t length;
};

byte_view view_at(std::string_view name, std::size_t at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte >= 0x80) {
        const std::size_t length = printable_character_at(name.substr(at));
        return length == 0 ? byte_view{byte_kind::not_printable, 1} : byte_view{byte_kind::plain, length};
    }
    // A # or ~ that begins the name would begin a comment or a home folder.
    if (at == 0 && (name[at] == '#' || name[at] == '~')) {
        return {byte_kind::quoted, 1};
    }
    return {kind_of_ascii(name[at]), 1};
}

void append_escape(std::string& shown, unsigned char byte) {
    switch (byte) {
    case '\a':
        shown += "\\a";
        return;
    case '\b':
        shown += "\\b";
        return;
    case '\t':
        shown += "\\t";
        return;
    case '\n':
        shown += "\\n";
        return;
    case '\v':
        shown += "\\v";
        return;
    case '\f':
        shown += "\\f";
        return;
    case '\r':
        shown += "\\r";
        return;
    default:
        break;
    }
    shown += '\\';
    shown += static_cast<char>('0' + ((byte >> 6) & 7));
    shown += static_cast<char>('0' + ((byte >> 3) & 7));
    shown += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string quoted_name(std::string_view name) {
    if (name.empty()) {
        return "''";
    }
    bool needs_quotes = false;
    bool fits_double_quotes = true;
    bool has_single_quote = false;
    for (std::size_t at = 0; at < name.size();) {
        const byte_view view = view_at(name, at);
        switch (view.kind) {
        case byte_kind::plain:
            break;
        case byte_kind::plain_in_single_quotes:
            fits_double_quotes = false;
            break;
        case byte_kind::quoted:
            needs_quotes = true;
            has_single_quote = has_single_quote || name[at] == '\'';
            break;
        case byte_kind::shell:
        case byte_kind::not_printable:
            needs_quotes = true;
            fits_double_quotes = false;
            break;
        }
        at += view.length;
    }
    if (needs_quotes == false) {
        return std::string(name);
    }
    if (has_single_quote && fits_double_quotes) {
        return "\"" + std::string(name) + "\"";
    }
    std::string shown = "'";
    bool is_quote_open = true;
    for (std::size_t at = 0; at < name.size();) {
        const byte_view view = view_at(name, at);
        if (view.kind == byte_kind::not_printable) {
            shown += is_quote_open ? "'$'" : "$'";
            for (; at < name.size() && view_at(name, at).kind == byte_kind::not_printable; ++at) {
                append_escape(shown, static_cast<unsigned char>(name[at]));
            }
            shown += '\'';
            is_quote_open = false;
            continue;
        }
        if (is_quote_open == false) {
            shown += '\'';
            is_quote_open = true;
        }
        if (name[at] == '\'') {
            shown += "'\\''";
        } else {
            shown.append(name.substr(at, view.length));
        }
        at += view.length;
    }
    if (is_quote_open) {
        shown += '\'';
    }
    return shown;
}

std::string named_text(std::string_view name, std::string_view text) {
    return quoted_name(name) + ": " + std::string(text);
}

}  // namespace memlens
