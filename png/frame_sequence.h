// memlens-png --sequence DIR: the frames of an animation as numbered PNG
// files (frame-0001.png, ...) in a new folder, which appears complete or
// not at all: the files go into a temporary folder beside it, renamed to
// DIR once all are written (and removed on a signal before).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace memlens {

class frame_sequence_folder {
public:
    // Refuses (naming `path`) when something of that name exists already,
    // or the temporary folder cannot be made beside it.
    explicit frame_sequence_folder(std::string path);
    ~frame_sequence_folder();
    frame_sequence_folder(const frame_sequence_folder&) = delete;
    frame_sequence_folder& operator=(const frame_sequence_folder&) = delete;

    // Writes frame `number` (1-9999) as frame-NNNN.png.
    void add(unsigned number, std::span<const std::uint8_t> png);

    // Puts the folder in place as `path`.
    void finish();

private:
    std::string path_;
    std::string temporary_;
    bool is_placed_ = false;
};

// "frame-0001.png" for 1.
std::string sequence_file_name(unsigned number);

}  // namespace memlens
