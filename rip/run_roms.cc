#include "rip/run_roms.h"

#include <algorithm>

#include "common/quoted_name.h"

namespace memlens {

namespace {

std::string snapshots_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " snapshot" : " snapshots");
}

}  // namespace

bool holds_roms(const c64_snapshot& snapshot) {
    return snapshot.character_rom.has_value() && snapshot.kernal_and_basic_roms.has_value();
}

void rom_census::count(std::size_t index, const c64_snapshot& snapshot) {
    // On the heap: 20 KiB, in a worker's stack.
    const auto roms = std::make_unique<rom_set>();
    roms->kernal_and_basic = *snapshot.kernal_and_basic_roms;
    roms->character = *snapshot.character_rom;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (holders& set : sets_) {
        if (set.roms == *roms) {
            set.first = std::min(set.first, index);
            set.count += 1;
            return;
        }
    }
    sets_.push_back({*roms, index, 1});
}

run_roms rom_census::lent(const std::vector<std::string>& paths) {
    const std::lock_guard<std::mutex> lock(mutex_);
    run_roms lent;
    if (lacking_ == 0 || sets_.empty()) {
        return lent;
    }
    // The set held by the most snapshots first, of those the one whose
    // first holder comes first.
    std::sort(sets_.begin(), sets_.end(), [](const holders& a, const holders& b) {
        return a.count != b.count ? a.count > b.count : a.first < b.first;
    });
    const holders& chosen = sets_[0];
    const std::string& first = paths[chosen.first];
    std::size_t holding = 0;
    for (const holders& set : sets_) {
        holding += set.count;
    }
    lent.character = chosen.roms.character;
    lent.kernal.emplace();
    lent.kernal->name = first;
    std::copy_n(chosen.roms.kernal_and_basic.begin(), kernal_rom_size, lent.kernal->bytes.begin());
    lent.basic.emplace();
    lent.basic->name = first;
    std::copy_n(chosen.roms.kernal_and_basic.begin() + kernal_rom_size, basic_rom_size, lent.basic->bytes.begin());
    const std::size_t others = holding - chosen.count;
    const std::string shared_by = holding == 1 ? "the one snapshot of this run that holds ROMs"
                                  : sets_.size() == 1
                                      ? "all " + snapshots_text(holding) + " of this run that hold ROMs"
                                      : std::to_string(chosen.count) + " of the " + snapshots_text(holding) +
                                            " of this run that hold ROMs (" + std::to_string(others) +
                                            (others == 1 ? " holds others)" : " hold others)");
    const std::size_t lacking = lacking_;
    lent.note = "the " + snapshots_text(lacking) + (lacking == 1 ? " without ROMs uses" : " without ROMs use") +
                " those of " + quoted_name(first) + ", the same in " + shared_by;
    return lent;
}

}  // namespace memlens
