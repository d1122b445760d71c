// JSON text written a value at a time, for the run's JSON files (rip.json,
// index.json): no document of nested library values is ever built, so a
// failed allocation is an exception like any other, never the end of the
// process.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memlens {

// Only scalars are made as library values: a document of nested values
// allocates to free itself (the library flattens it first), and a failed
// allocation inside a destructor would end the process. The text is laid
// out as the library's dump(2) lays it out, a value at a time.
using json = nlohmann::ordered_json;

// The one form of every scalar: the library's text of it, strings as UTF-8
// with bytes that are not UTF-8 as U+FFFD.
inline std::string scalar_text(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// JSON text built from the outside in: objects and arrays opened and
// closed, keys and scalars in between, indented by two.
class json_text {
public:
    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // The next member of the open object.
    void key(std::string_view name) {
        next_item();
        text_ += scalar_text(json(name));
        text_ += ": ";
        is_after_key_ = true;
    }

    template <typename value_type>
    void value(const value_type& value) {
        start_value();
        text_ += scalar_text(json(value));
    }

    void null() {
        start_value();
        text_ += "null";
    }

    // A string, or null for none.
    void optional_text(const std::optional<std::string>& text) {
        if (text.has_value()) {
            value(*text);
        } else {
            null();
        }
    }

    std::string take() { return std::move(text_); }

private:
    void next_item() {
        if (levels_.empty() == false) {
            text_ += levels_.back() ? ",\n" : "\n";
            levels_.back() = true;
            text_.append(2 * levels_.size(), ' ');
        }
    }

    // A value goes after its key, or as the next item of an array.
    void start_value() {
        if (is_after_key_) {
            is_after_key_ = false;
            return;
        }
        next_item();
    }

    void open(char bracket) {
        start_value();
        text_ += bracket;
        levels_.push_back(false);
    }

    void close(char bracket) {
        const bool has_items = levels_.back();
        levels_.pop_back();
        if (has_items) {
            text_ += '\n';
            text_.append(2 * levels_.size(), ' ');
        }
        text_ += bracket;
    }

    std::string text_;
    // For each open object or array, whether it has an item yet.
    std::vector<bool> levels_;
    bool is_after_key_ = false;
};

}  // namespace memlens
