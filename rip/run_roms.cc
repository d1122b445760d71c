#include "rip/run_roms.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/vice_snapshot.h"

namespace memlens {

namespace {

// A C64ROM record's three ROMs, as one snapshot holds them.
struct rom_set {
    std::array<std::uint8_t, kernal_rom_size + basic_rom_size> kernal_and_basic{};
    character_rom character{};

    friend bool operator==(const rom_set&, const rom_set&) = default;
};

// One set of ROMs and the snapshots that hold it.
struct holders {
    rom_set roms;
    // The first in input order names the set.
    std::size_t first = 0;
    std::size_t count = 0;
};

class rom_census {
public:
    void count_lacking() { lacking_ += 1; }

    void count(std::size_t index, const rom_set& roms) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (holders& set : sets_) {
            if (set.roms == roms) {
                set.first = std::min(set.first, index);
                set.count += 1;
                return;
            }
        }
        sets_.push_back({roms, index, 1});
    }

    std::size_t lacking() const { return lacking_; }

    // Every distinct set, the one held by the most snapshots first, of
    // those the one whose first holder comes first.
    std::vector<holders> sets() {
        std::sort(sets_.begin(), sets_.end(), [](const holders& a, const holders& b) {
            return a.count != b.count ? a.count > b.count : a.first < b.first;
        });
        return std::move(sets_);
    }

private:
    std::mutex mutex_;
    std::atomic<std::size_t> lacking_{0};
    std::vector<holders> sets_;
};

void census_of(const std::string& path, std::size_t index, rom_census& census) {
    try {
        const auto snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(path));
        if (snapshot->character_rom.has_value() && snapshot->kernal_and_basic_roms.has_value()) {
            const auto roms = std::make_unique<rom_set>();
            roms->kernal_and_basic = *snapshot->kernal_and_basic_roms;
            roms->character = *snapshot->character_rom;
            census.count(index, *roms);
        } else {
            census.count_lacking();
        }
    } catch (const std::exception&) {
        // Refused, out of memory, ...: the snapshot's own rip says so.
    }
}

std::string snapshots_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " snapshot" : " snapshots");
}

}  // namespace

run_roms find_run_roms(const std::vector<std::string>& paths, std::size_t workers) {
    rom_census census;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < paths.size(); index = next++) {
            census_of(paths[index], index, census);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t n = 1; n < workers; ++n) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            // This thread reads on; fewer threads only take longer.
            break;
        }
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    run_roms lent;
    const std::vector<holders> sets = census.sets();
    if (census.lacking() == 0 || sets.empty()) {
        return lent;
    }
    const std::string& first = paths[sets[0].first];
    std::size_t holding = 0;
    for (const holders& set : sets) {
        holding += set.count;
    }
    const rom_set& roms = sets[0].roms;
    lent.character = roms.character;
    lent.kernal.emplace();
    lent.kernal->name = first;
    std::copy_n(roms.kernal_and_basic.begin(), kernal_rom_size, lent.kernal->bytes.begin());
    lent.basic.emplace();
    lent.basic->name = first;
    std::copy_n(roms.kernal_and_basic.begin() + kernal_rom_size, basic_rom_size, lent.basic->bytes.begin());
    std::string shared_by = holding == 1 ? "the one snapshot of this run that holds ROMs"
                            : sets.size() == 1
                                ? "all " + snapshots_text(holding) + " of this run that hold ROMs"
                                : std::to_string(sets[0].count) + " of the " + snapshots_text(holding) +
                                      " of this run that hold ROMs (" + std::to_string(holding - sets[0].count) +
                                      (holding - sets[0].count == 1 ? " holds others)" : " hold others)");
    lent.note = "the " + snapshots_text(census.lacking()) +
                (census.lacking() == 1 ? " without ROMs uses" : " without ROMs use") + " those of " + first +
                ", the same in " + shared_by;
    return lent;
}

}  // namespace memlens
