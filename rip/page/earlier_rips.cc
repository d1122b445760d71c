#include "rip/page/earlier_rips.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/vic_model.h"

namespace memlens {

namespace {

using json = nlohmann::json;

// A rip.json is at most this long: its notes and file names are few.
constexpr std::size_t rip_json_limit = 4 << 20;

std::optional<video_standard> standard_named(const json& name) {
    if (name.is_string() == false) {
        return std::nullopt;
    }
    for (const video_standard standard : {video_standard::pal, video_standard::ntsc, video_standard::pal_n}) {
        if (name.get<std::string>() == standard_name(standard)) {
            return standard;
        }
    }
    return std::nullopt;
}

std::uint16_t address_of(const json& addresses, const char* name) {
    const json& value = addresses.contains(name) ? addresses[name] : json();
    return value.is_number_unsigned() && value.get<unsigned>() <= 0xffff ? value.get<std::uint16_t>() : 0;
}

// The whole file at `path`, or none (with the reason) when it cannot be
// read or is larger than a rip.json gets.
std::optional<std::string> small_text(const std::string& path, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > rip_json_limit) {
            problem = "longer than a rip.json";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

class rip_search {
public:
    rip_search(const std::string& output, const std::set<std::string>& known, std::size_t limit)
        : output_(output), known_(known), limit_(limit) {}

    earlier_rips run() {
        search("");
        std::sort(found_.cards.begin(), found_.cards.end(),
                  [](const rip_card& a, const rip_card& b) { return a.folder < b.folder; });
        return std::move(found_);
    }

private:
    std::string path_of(const std::string& relative) const {
        return relative.empty() ? output_ : output_ + "/" + relative;
    }

    void search(const std::string& relative) {
        if (visited_ >= limit_) {
            if (is_cut_short_ == false) {
                found_.notes.push_back(output_ + ": the search for earlier rips stopped after " +
                                       std::to_string(limit_) + " folders; the page may lack some");
                is_cut_short_ = true;
            }
            return;
        }
        visited_ += 1;
        DIR* listing = ::opendir(path_of(relative).c_str());
        if (listing == nullptr) {
            return;
        }
        std::vector<std::string> folders;
        for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') {
                continue;
            }
            const std::string below = relative.empty() ? name : relative + "/" + name;
            struct stat status {};
            // Not followed: a link may lead anywhere, and no rip makes one.
            if (::lstat(path_of(below).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                folders.push_back(below);
            }
        }
        ::closedir(listing);
        for (const std::string& folder : folders) {
            if (known_.contains(folder)) {
                continue;
            }
            struct stat status {};
            const std::string json_path = path_of(folder) + "/rip.json";
            if (::lstat(json_path.c_str(), &status) != 0) {
                search(folder);
                continue;
            }
            std::string problem;
            const std::optional<std::string> text = small_text(json_path, problem);
            std::optional<rip_card> card;
            if (text.has_value()) {
                card = card_from_rip_json(*text, folder, problem);
            }
            if (card.has_value()) {
                found_.cards.push_back(std::move(*card));
            } else {
                found_.notes.push_back(json_path + ": not on the page: " + problem);
            }
        }
    }

    const std::string& output_;
    const std::set<std::string>& known_;
    std::size_t limit_;
    std::size_t visited_ = 0;
    bool is_cut_short_ = false;
    earlier_rips found_;
};

}  // namespace

std::optional<rip_card> card_from_rip_json(const std::string& text, const std::string& folder, std::string& problem) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        problem = "not JSON";
        return std::nullopt;
    }
    const auto is_string = [&](const char* key) {
        return document.contains(key) && document[key].is_string();
    };
    const auto is_array = [&](const char* key) {
        return document.contains(key) && document[key].is_array();
    };
    if (document.is_object() == false || is_string("input") == false || is_string("mode") == false ||
        is_array("files") == false) {
        problem = "not a rip.json of memlens-rip (no input, mode or files)";
        return std::nullopt;
    }
    rip_card card;
    card.input = document["input"];
    card.folder = folder;
    card.is_ripped = true;
    card.is_earlier = true;
    card.mode = document["mode"];
    if (document.contains("addresses") && document["addresses"].is_object()) {
        const json& addresses = document["addresses"];
        card.bank = address_of(addresses, "bank");
        card.bitmap = address_of(addresses, "bitmap");
        card.screen = address_of(addresses, "screen");
        card.font = address_of(addresses, "font");
    }
    const visible_frame screen =
        visible_frame_of(standard_named(document.value("standard", json())).value_or(video_standard::pal));
    card.screen_width = screen.width;
    card.screen_height = screen.height;
    if (document.contains("replay") && document["replay"].is_object()) {
        const visible_frame replayed = visible_frame_of(
            standard_named(document["replay"].value("standard", json())).value_or(video_standard::pal));
        card.replay_width = replayed.width;
        card.replay_height = replayed.height;
    }
    if (is_array("sprites_in_frame")) {
        card.sprites_in_frame = document["sprites_in_frame"].size();
    }
    const json& scale = document.contains("scale") ? document["scale"] : json();
    card.scale = scale.is_number_unsigned() && scale.get<std::size_t>() >= 1 && scale.get<std::size_t>() <= 16
                     ? scale.get<std::size_t>()
                     : 1;
    if (is_array("sprites") && document["sprites"].size() == 8) {
        card.enabled_sprites = 0;
        for (std::size_t n = 0; n < 8; ++n) {
            const json& sprite = document["sprites"][n];
            if (sprite.is_object() && sprite.value("enabled", false)) {
                card.enabled_sprites = static_cast<std::uint8_t>(card.enabled_sprites | (1u << n));
            }
        }
    }
    for (const json& file : document["files"]) {
        if (file.is_object() && file.contains("name") && file["name"].is_string()) {
            card.files.push_back(file["name"]);
        }
    }
    card.files.emplace_back("rip.json");
    if (is_array("notes")) {
        for (const json& note : document["notes"]) {
            if (note.is_string()) {
                card.notes.push_back(note);
            }
        }
    }
    return card;
}

earlier_rips find_earlier_rips(const std::string& output, const std::set<std::string>& known,
                               std::size_t folder_limit) {
    return rip_search(output, known, folder_limit).run();
}

}  // namespace memlens
