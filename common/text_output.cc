#include "common/text_output.h"

#include <unistd.h>

#include <string>

#include "common/escaped_text.h"
#include "common/system_call.h"

namespace memlens {

bool write_text(int fd, std::string_view text) {
    return write_all(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) == 0;
}

bool write_line(int fd, std::string_view line) {
    std::string shown = ::isatty(fd) == 1 ? escaped_control_bytes(line) : std::string(line);
    shown.push_back('\n');
    return write_text(fd, shown);
}

}  // namespace memlens
