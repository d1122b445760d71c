// Writes the seed corpus of the rip.json reader's fuzzer into the directory
// named by its argument: rip.json texts as memlens-rip writes them (made by
// the program's own writer from patterned snapshots, with and without a
// replay), cut short, with hostile names, of other shapes, and not JSON.
#include <string>
#include <vector>

#include "fuzz/seed_corpus.h"
#include "rip/rip_json.h"
#include "vice/vice_snapshot.h"
#include "video/video_state.h"

namespace memlens::rip_json_read_fuzz {
namespace {

using fuzzing::seed;

seed text_seed(std::string name, const std::string& text) {
    return {std::move(name), bytes(text.begin(), text.end())};
}

std::vector<seed> all_seeds() {
    c64_snapshot snapshot;
    snapshot.header.machine = "C64SC";
    snapshot.header.format_major = 2;
    snapshot.header.format_minor = 0;
    snapshot.model = vic_model::mos6567r8;
    snapshot.vic_registers[0x15] = 0x5a;
    const video_state video{};
    rip_json_fields fields;
    fields.input = "games/ruin.vsf";
    fields.mode = "standard text";
    fields.scale = 3;
    fields.files = {{"screen.png", 7000}, {"replay.png", 8000}, {"ruin-petscii.bin", 2003}, {"sprites.png", 900}};
    fields.notes = {"games/ruin.vsf: a note"};
    const std::string whole = rip_json_text(snapshot, video, fields);
    std::vector<seed> seeds;
    seeds.push_back(text_seed("whole", whole));
    seeds.push_back(text_seed("cut-short", whole.substr(0, whole.size() / 2)));
    fields.input = "<script>\"&\n\xff.vsf";
    fields.files = {{"a&b\".spr", 1}, {"../../x.png", 2}};
    seeds.push_back(text_seed("hostile-names", rip_json_text(snapshot, video, fields)));
    seeds.push_back(text_seed("minimal", R"({"input": "x.vsf", "mode": "m", "files": []})"));
    seeds.push_back(text_seed("wrong-types",
                              R"({"input": 1, "mode": [], "files": {}, "scale": 99, "sprites": [true, {}],)"
                              R"( "addresses": {"bank": 70000}, "standard": "NTSC", "replay": 3})"));
    seeds.push_back(text_seed("array", "[]"));
    seeds.push_back(text_seed("deep", std::string(200, '[') + std::string(200, ']')));
    seeds.push_back(text_seed("not-json", "not a rip.json"));
    seeds.push_back(text_seed("empty", ""));
    return seeds;
}

}  // namespace
}  // namespace memlens::rip_json_read_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_rip_json_seed_corpus", argc, argv,
                                               memlens::rip_json_read_fuzz::all_seeds());
}
