#include "rip/run_index.h"

#include <cstddef>

#include "rip/json_text.h"

namespace memlens {

namespace {

const char* outcome_of(const rip_card& card) {
    if (card.is_ripped) {
        return "ripped";
    }
    return card.is_skipped ? "skipped" : "refused";
}

}  // namespace

std::string run_index_text(const std::vector<rip_card>& cards) {
    std::size_t ripped = 0;
    std::size_t skipped = 0;
    for (const rip_card& card : cards) {
        ripped += card.is_ripped ? 1 : 0;
        skipped += card.is_skipped ? 1 : 0;
    }
    json_text out;
    out.begin_object();
    out.key("ripped");
    out.value(ripped);
    out.key("refused");
    out.value(cards.size() - ripped - skipped);
    out.key("skipped");
    out.value(skipped);
    out.key("inputs");
    out.begin_array();
    for (const rip_card& card : cards) {
        out.begin_object();
        out.key("input");
        out.value(card.input);
        out.key("outcome");
        out.value(std::string(outcome_of(card)));
        out.key("folder");
        out.optional_text(card.folder.empty() ? std::nullopt : std::optional<std::string>(card.folder));
        out.key("reason");
        out.optional_text(card.reason.empty() ? std::nullopt : std::optional<std::string>(card.reason));
        out.end_object();
    }
    out.end_array();
    out.end_object();
    return out.take() + "\n";
}

}  // namespace memlens
