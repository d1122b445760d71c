#include "png/picture_stop.h"

#include <cstring>

namespace memlens {

void refuse_file(const std::string& file, const std::string& reason) {
    throw picture_stop{exit_refused, file + ": " + reason};
}

void refuse_file_system(const std::string& file, const std::string& reason, int error) {
    // strerror's text is the one every Linux command shows for the value;
    // this is the only place that turns one into text.
    refuse_file(file, reason + ": " + std::strerror(error));
}

void refuse_usage(const std::string& reason) {
    throw picture_stop{exit_usage, reason};
}

}  // namespace memlens
