// The VIC-II chip models that VICE emulates, the video standard each one
// belongs to, the timing of its frame, and the part of the frame that VICE
// shows (a screenshot's size and where the display window stands in it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace memlens {

// The numbers are the model byte that x64sc writes in front of the VIC-II
// registers.
enum class vic_model : std::uint8_t {
    mos6569r3 = 0,
    mos8565 = 1,
    mos6569r1 = 2,
    mos6567r8 = 3,
    mos8562 = 4,
    mos6567r56a = 5,
    mos6572 = 6,
};

enum class video_standard { pal, ntsc, pal_n };

// The model of a model byte, or none for a byte no VICE writes.
constexpr std::optional<vic_model> vic_model_of_byte(std::uint8_t byte) {
    if (byte > static_cast<std::uint8_t>(vic_model::mos6572)) {
        return std::nullopt;
    }
    return static_cast<vic_model>(byte);
}

// The chip's name as its users know it: "6569", "8565", "6569R1", "6567",
// "8562", "6567R56A", "6572".
constexpr std::string_view vic_model_name(vic_model model) {
    switch (model) {
    case vic_model::mos6569r3:
        return "6569";
    case vic_model::mos8565:
        return "8565";
    case vic_model::mos6569r1:
        return "6569R1";
    case vic_model::mos6567r8:
        return "6567";
    case vic_model::mos8562:
        return "8562";
    case vic_model::mos6567r56a:
        return "6567R56A";
    case vic_model::mos6572:
        return "6572";
    }
    return "6569";
}

constexpr video_standard standard_of(vic_model model) {
    switch (model) {
    case vic_model::mos6567r8:
    case vic_model::mos8562:
    case vic_model::mos6567r56a:
        return video_standard::ntsc;
    case vic_model::mos6572:
        return video_standard::pal_n;
    case vic_model::mos6569r3:
    case vic_model::mos8565:
    case vic_model::mos6569r1:
        return video_standard::pal;
    }
    return video_standard::pal;
}

// "PAL", "NTSC", "PAL-N".
constexpr std::string_view standard_name(video_standard standard) {
    switch (standard) {
    case video_standard::ntsc:
        return "NTSC";
    case video_standard::pal_n:
        return "PAL-N";
    case video_standard::pal:
        return "PAL";
    }
    return "PAL";
}

// The CPU clock of a standard's C64 in Hz, as VICE runs it.
constexpr unsigned cpu_clock_hz(video_standard standard) {
    switch (standard) {
    case video_standard::ntsc:
        return 1022730;
    case video_standard::pal_n:
        return 1023440;
    case video_standard::pal:
        return 985248;
    }
    return 985248;
}

// The mains frequency of the countries of a standard, which a C64's power
// supply feeds the CIAs' time-of-day pins: 50 Hz where PAL is, 60 Hz where
// NTSC is.
constexpr unsigned mains_frequency_hz(video_standard standard) {
    return standard == video_standard::ntsc ? 60 : 50;
}

// The raster of a frame: cycles in a line and lines in a frame.
struct frame_timing {
    unsigned cycles_per_line = 63;
    unsigned lines = 312;

    constexpr unsigned cycles_per_frame() const { return cycles_per_line * lines; }
};

constexpr frame_timing timing_of(vic_model model) {
    switch (model) {
    case vic_model::mos6567r8:
    case vic_model::mos8562:
        return {65, 263};
    case vic_model::mos6567r56a:
        return {64, 262};
    case vic_model::mos6572:
        return {65, 312};
    case vic_model::mos6569r3:
    case vic_model::mos8565:
    case vic_model::mos6569r1:
        return {63, 312};
    }
    return {63, 312};
}

// The frame that VICE shows of a standard: its size, where the 320 x 200
// display window stands in it, and the raster line of its first row.
struct visible_frame {
    std::size_t width = 384;
    std::size_t height = 272;
    std::size_t window_left = 32;
    std::size_t window_top = 35;
    // Raster line 51 is the display window's first line.
    unsigned first_raster_line = 16;
};

constexpr visible_frame visible_frame_of(video_standard standard) {
    if (standard == video_standard::ntsc) {
        return {.width = 384, .height = 247, .window_left = 32, .window_top = 23, .first_raster_line = 28};
    }
    return {};
}

}  // namespace memlens
