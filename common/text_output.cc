#include "common/text_output.h"

#include <unistd.h>

#include <string>

#include "common/escaped_text.h"
#include "common/system_call.h"

namespace memlens {

bool write_text(int fd, std::string_view text) {
    while (text.empty() == false) {
        const ssize_t written = transfer_repeating(fd, POLLOUT, [&] { return ::write(fd, text.data(), text.size()); });
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_line(int fd, std::string_view line) {
    std::string shown = ::isatty(fd) == 1 ? escaped_control_bytes(line) : std::string(line);
    shown.push_back('\n');
    return write_text(fd, shown);
}

}  // namespace memlens
