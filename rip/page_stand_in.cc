// A plain page until the real one joins the build: one line per input.
#include "rip/page/page.h"

namespace memlens {

std::string rip_page(const std::vector<rip_card>& cards) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>memlens-rip</title></head><body>\n";
    for (const rip_card& card : cards) {
        page += "<p>" + std::to_string(card.files.size()) + (card.is_ripped ? " files" : " refused") + "</p>\n";
    }
    return page + "</body></html>\n";
}

}  // namespace memlens
