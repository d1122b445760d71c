#include "common/refusal.h"

#include <cstring>

#include "common/quoted_name.h"

namespace memlens {

refusal::refusal(std::string file, std::string reason)
    : std::runtime_error(file == standard_output_name ? file + ": " + reason : named_text(file, reason)),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

void refuse(const std::string& file, const std::string& reason) {
    throw refusal(file, reason);
}

void refuse_for_errno(const std::string& file, const std::string& what, int error) {
    throw refusal(file, what + ": " + std::strerror(error));
}

void refuse_usage(const std::string& reason) {
    throw usage_refusal(reason);
}

}  // namespace memlens
