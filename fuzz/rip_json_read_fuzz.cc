// The fuzz target of the reader of earlier rips' rip.json files, which a
// run reads from its output folder, outside bytes like any input: each
// input is the text of a rip.json. Besides what the sanitizers catch, a
// finding is a card that the page could not show as read (not marked as an
// earlier rip, without rip.json as its last file, a scale out of range, a
// folder other than the one given), a refusal without its reason, or a page
// of the card that does not open and close its elements in order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rip/page/earlier_rips.h"
#include "rip/page/page.h"

namespace memlens::rip_json_read_fuzz {
namespace {

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_rip_json_read_fuzz finding: %s\n", what);
    __builtin_trap();
}

// Whether the <article> elements of `page` are as many as its ends.
bool has_whole_articles(const std::string& page) {
    std::size_t opened = 0;
    std::size_t closed = 0;
    for (std::size_t at = page.find("<article"); at != std::string::npos; at = page.find("<article", at + 1)) {
        ++opened;
    }
    for (std::size_t at = page.find("</article>"); at != std::string::npos; at = page.find("</article>", at + 1)) {
        ++closed;
    }
    return opened == closed;
}

int run_one(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string folder = "a/b/game";
    std::string problem;
    const std::optional<rip_card> card = card_from_rip_json(text, folder, problem);
    if (card.has_value() == false) {
        if (problem.empty()) {
            finding("a rip.json refused without a reason");
        }
        return 0;
    }
    if (card->is_earlier == false || card->is_ripped == false || card->folder != folder) {
        finding("a card not marked as an earlier rip of its folder");
    }
    if (card->files.empty() || card->files.back() != "rip.json") {
        finding("a card without rip.json as its last file");
    }
    if (card->scale < 1 || card->scale > 16) {
        finding("a scale out of range");
    }
    const std::string page = rip_page({*card});
    if (page.find("id=\"rip-1\"") == std::string::npos || has_whole_articles(page) == false) {
        finding("a page that does not show the card whole");
    }
    return 0;
}

}  // namespace
}  // namespace memlens::rip_json_read_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return memlens::rip_json_read_fuzz::run_one(data, size);
}
