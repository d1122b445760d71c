#include "driver/program_path.h"

#include <unistd.h>

#include <array>

#include "driver/text.h"

namespace memlens {

std::string program_path() {
    // A longer target is cut by readlink itself; only its start is shown.
    std::array<char, max_text_length> target{};
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || target[0] != '/') {
        return {};
    }
    return std::string(target.data(), static_cast<std::size_t>(length));
}

}  // namespace memlens
