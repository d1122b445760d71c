// How the benchmark writes its figures: counts with thousands separators,
// times and sizes in the unit that keeps them short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memlens::bench {

// 1234567 as "1,234,567".
std::string grouped(std::uint64_t number);

// Seconds as "850 us", "2.34 ms" or "1.49 s".
std::string time_text(double seconds);

// Bytes as "97.8 KiB", "30.6 MiB" or "8.00 GiB".
std::string size_text(std::uint64_t bytes);

// The middle value; of an even count, the mean of the middle two.
double median(std::vector<double> values);

}  // namespace memlens::bench
