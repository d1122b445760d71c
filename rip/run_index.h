// index.json: what a run came to for each input, for scripts, beside the
// page: whether it was ripped, refused or skipped, into which folder, and
// why not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rip/page/page.h"

namespace memlens {

// The JSON text of `cards`, in input order: an object of the counts
// "ripped", "refused" and "skipped", then "inputs", an array of one object
// per input with "input" (its path), "outcome" ("ripped", "refused" or
// "skipped"), "folder" (below the output folder; null when none was
// written) and "reason" (null when ripped); indented by two, with a line
// end. Bytes of a name that are not UTF-8 are written as U+FFFD.
std::string run_index_text(const std::vector<rip_card>& cards);

// The file's name in the output folder.
constexpr const char* run_index_name = "index.json";
// How every run_index_text begins: an index.json that does not is someone
// else's.
constexpr std::string_view run_index_head = "{\n  \"ripped\": ";

}  // namespace memlens
