#include "rip/page/earlier_rips.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "c64/vic_model.h"
#include "common/quoted_name.h"

namespace memlens {

namespace {

using json = nlohmann::json;

std::optional<video_standard> standard_named(const std::string& name) {
    for (const video_standard standard : {video_standard::pal, video_standard::ntsc, video_standard::pal_n}) {
        if (name == standard_name(standard)) {
            return standard;
        }
    }
    return std::nullopt;
}

// What the page needs of a rip.json, read as the parser meets it (no
// document of nested values is built: a failed allocation then is an
// exception like any other).
class rip_json_reader : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool value) override {
        if (depth_ == 3 && top_key_ == "sprites" && item_key_ == "enabled" && value && sprite_ <= 8) {
            enabled_ = static_cast<std::uint8_t>(enabled_ | (1u << (sprite_ - 1)));
        }
        return true;
    }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t value) override {
        if (depth_ == 1 && top_key_ == "scale" && value >= 1 && value <= 16) {
            scale_ = static_cast<std::size_t>(value);
        } else if (depth_ == 2 && top_key_ == "addresses" && value <= 0xffff) {
            const auto address = static_cast<std::uint16_t>(value);
            if (inner_key_ == "bank") {
                bank_ = address;
            } else if (inner_key_ == "bitmap") {
                bitmap_ = address;
            } else if (inner_key_ == "screen") {
                screen_ = address;
            } else if (inner_key_ == "font") {
                character_set_ = address;
            }
        }
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& text) override {
        if (depth_ == 1 && top_key_ == "input") {
            input_ = text;
        } else if (depth_ == 1 && top_key_ == "mode") {
            mode_ = text;
        } else if (depth_ == 1 && top_key_ == "standard") {
            standard_ = text;
        } else if (depth_ == 2 && top_key_ == "replay" && inner_key_ == "standard") {
            replay_standard_ = text;
        } else if (depth_ == 2 && top_key_ == "notes") {
            notes_.push_back(text);
        } else if (depth_ == 3 && top_key_ == "files" && item_key_ == "name") {
            files_.push_back(text);
        }
        return true;
    }
    bool start_object(std::size_t) override {
        depth_ += 1;
        if (depth_ == 3 && top_key_ == "sprites_in_frame") {
            sprites_in_frame_ += 1;
        } else if (depth_ == 3 && top_key_ == "sprites") {
            sprite_ += 1;
        }
        return true;
    }
    bool key(string_t& text) override {
        if (depth_ == 1) {
            top_key_ = text;
            has_files_ = has_files_ || text == "files";
        } else if (depth_ == 2) {
            inner_key_ = text;
        } else if (depth_ == 3) {
            item_key_ = text;
        }
        return true;
    }
    bool end_object() override {
        depth_ -= 1;
        return true;
    }
    bool start_array(std::size_t) override {
        depth_ += 1;
        is_top_array_ = is_top_array_ || depth_ == 1;
        return true;
    }
    bool end_array() override {
        depth_ -= 1;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool is_card_whole() const {
        return is_top_array_ == false && input_.has_value() && mode_.has_value() && has_files_;
    }

    rip_card card(const std::string& folder) {
        rip_card card;
        card.input = std::move(*input_);
        card.folder = folder;
        card.is_ripped = true;
        card.is_earlier = true;
        card.mode = std::move(*mode_);
        card.bank = bank_;
        card.bitmap = bitmap_;
        card.screen = screen_;
        card.character_set = character_set_;
        const visible_frame screen = visible_frame_of(standard_named(standard_).value_or(video_standard::pal));
        card.screen_width = screen.width;
        card.screen_height = screen.height;
        const visible_frame replayed = visible_frame_of(standard_named(replay_standard_).value_or(video_standard::pal));
        card.replay_width = replayed.width;
        card.replay_height = replayed.height;
        card.sprites_in_frame = sprites_in_frame_;
        card.scale = scale_;
        card.enabled_sprites = sprite_ == 8 ? enabled_ : 0xff;
        card.files = std::move(files_);
        card.files.emplace_back("rip.json");
        card.notes = std::move(notes_);
        return card;
    }

private:
    // The top object is 1 deep, its objects and arrays 2, their items 3.
    int depth_ = 0;
    bool is_top_array_ = false;
    bool has_files_ = false;
    std::string top_key_;
    std::string inner_key_;
    std::string item_key_;
    std::optional<std::string> input_;
    std::optional<std::string> mode_;
    std::string standard_;
    std::string replay_standard_;
    std::uint16_t bank_ = 0;
    std::uint16_t bitmap_ = 0;
    std::uint16_t screen_ = 0;
    std::uint16_t character_set_ = 0;
    std::size_t sprites_in_frame_ = 0;
    std::size_t scale_ = 1;
    unsigned sprite_ = 0;
    std::uint8_t enabled_ = 0;
    std::vector<std::string> files_;
    std::vector<std::string> notes_;
};

// The whole file at `path`, or none (with the reason) when it cannot be
// read or is larger than a rip.json gets.
struct closing_fd {
    explicit closing_fd(int opened) : fd(opened) {}
    int fd = -1;
    closing_fd(const closing_fd&) = delete;
    closing_fd& operator=(const closing_fd&) = delete;
    ~closing_fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::optional<std::string> small_text(const std::string& path, std::string& problem) {
    // Closed however the read ends, a failed allocation included.
    const closing_fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (fd.fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > rip_json_most_bytes) {
            problem = "longer than a rip.json";
            return std::nullopt;
        }
    }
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
                found_.notes.push_back(named_text(output_, "the search for earlier rips stopped after " +
                                                               std::to_string(limit_) +
                                                               " folders; the page may lack some"));
                is_cut_short_ = true;
            }
            return;
        }
        visited_ += 1;
        // Closed however the listing ends, a failed allocation included.
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(path_of(relative).c_str()), ::closedir);
        if (listing == nullptr) {
            return;
        }
        std::vector<std::string> folders;
        for (const dirent* entry = ::readdir(listing.get()); entry != nullptr; entry = ::readdir(listing.get())) {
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
                found_.notes.push_back(named_text(json_path, "not on the page: " + problem));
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
    rip_json_reader reader;
    if (json::sax_parse(text.begin(), text.end(), &reader) == false) {
        problem = "not JSON";
        return std::nullopt;
    }
    if (reader.is_card_whole() == false) {
        problem = "not a rip.json of memlens-rip (no input, mode or files)";
        return std::nullopt;
    }
    return reader.card(folder);
}

earlier_rips find_earlier_rips(const std::string& output, const std::set<std::string>& known,
                               std::size_t folder_limit) {
    return rip_search(output, known, folder_limit).run();
}

}  // namespace memlens
