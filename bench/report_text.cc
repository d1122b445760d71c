/*
 * Formats counts, times and sizes as short text with the unit chosen by magnitude, and reduces
 * repeated measurements to their median.
 */
#include "bench/report_text.h"

#include <algorithm>
#include <cstdio>

namespace memlens::bench {

namespace {

constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t gib = kib * kib * kib;

}  // namespace

std::string grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: of the seven in 1234567,
        // before the 2 (six left) and the 5 (three left). The test on `i` keeps 123456 from
        // starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return text;
}

std::string time_text(double seconds) {
    char text[32];
    if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.0f us", seconds * 1e6);
    } else if (seconds < 1.0) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    }
    return text;
}

std::string size_text(std::uint64_t bytes) {
    char text[32];
    // KiB is the smallest unit, so 512 bytes become "0.5 KiB".
    if (bytes < kib * kib) {
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / kib);
    } else if (bytes < gib) {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (kib * kib));
    } else {
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / gib);
    }
    return text;
}

// Takes a copy, so sorting leaves the caller's order alone; there must be at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace memlens::bench
