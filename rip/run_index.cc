#include "rip/run_index.h"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace memlens {

namespace {

using json = nlohmann::ordered_json;

const char* outcome_of(const rip_card& card) {
    if (card.is_ripped) {
        return "ripped";
    }
    return card.is_skipped ? "skipped" : "refused";
}

json or_null(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

}  // namespace

std::string run_index_text(const std::vector<rip_card>& cards) {
    std::size_t ripped = 0;
    std::size_t skipped = 0;
    json inputs = json::array();
    for (const rip_card& card : cards) {
        ripped += card.is_ripped ? 1 : 0;
        skipped += card.is_skipped ? 1 : 0;
        json input;
        input["input"] = card.input;
        input["outcome"] = outcome_of(card);
        input["folder"] = or_null(card.folder);
        input["reason"] = or_null(card.reason);
        inputs.push_back(input);
    }
    json document;
    document["ripped"] = ripped;
    document["refused"] = cards.size() - ripped - skipped;
    document["skipped"] = skipped;
    document["inputs"] = inputs;
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace memlens
