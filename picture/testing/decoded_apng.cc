#include "picture/testing/decoded_apng.h"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "picture/testing/decoded_png.h"

namespace memlens::testing {

namespace {

std::uint32_t be32(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) | in[3];
}

unsigned be16(const std::uint8_t* in) {
    return (unsigned{in[0]} << 8) | in[1];
}

void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void append_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    append_be32(out, static_cast<std::uint32_t>(crc32(0, &out[from], static_cast<uInt>(out.size() - from))));
}

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct pending_frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    unsigned numerator = 0;
    unsigned denominator = 0;
    std::vector<std::uint8_t> stream;
};

}  // namespace

decoded_animation decode_apng(std::span<const std::uint8_t> file, const c64_colors& colors) {
    decoded_animation animation;
    if (file.size() < signature.size() || std::equal(signature.begin(), signature.end(), file.begin()) == false) {
        ADD_FAILURE() << "no PNG signature";
        return animation;
    }
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> palette_chunk;
    std::vector<pending_frame> frames;
    std::uint32_t next_sequence = 0;
    long declared_frames = -1;
    bool has_seen_image_data = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t at = signature.size();
    while (at + 12 <= file.size()) {
        const std::uint32_t length = be32(&file[at]);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "a chunk runs beyond the end";
            return animation;
        }
        const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        const auto crc = static_cast<std::uint32_t>(crc32(0, &file[at + 4], length + 4));
        if (crc != be32(&file[at + 8 + length])) {
            ADD_FAILURE() << "chunk " << type << " has a wrong CRC";
        }
        if (type == "IHDR") {
            header.assign(data, data + length);
            width = be32(data);
            height = be32(data + 4);
        } else if (type == "PLTE") {
            palette_chunk.assign(data, data + length);
            for (std::uint32_t i = 0; i + 3 <= length; i += 3) {
                animation.palette.push_back({data[i], data[i + 1], data[i + 2]});
            }
        } else if (type == "acTL") {
            if (has_seen_image_data) {
                ADD_FAILURE() << "acTL after the image data";
            }
            declared_frames = be32(data);
            animation.loops = be32(data + 4);
        } else if (type == "fcTL") {
            if (be32(data) != next_sequence++) {
                ADD_FAILURE() << "fcTL out of sequence";
            }
            frames.push_back({.width = be32(data + 4),
                              .height = be32(data + 8),
                              .x = be32(data + 12),
                              .y = be32(data + 16),
                              .numerator = be16(data + 20),
                              .denominator = be16(data + 22),
                              .stream = {}});
            if (data[24] != 0 || data[25] != 0) {
                ADD_FAILURE() << "a frame other than dispose none, blend source";
            }
        } else if (type == "IDAT") {
            has_seen_image_data = true;
            if (frames.size() != 1) {
                ADD_FAILURE() << "IDAT that is not the first frame's";
            } else {
                frames.back().stream.insert(frames.back().stream.end(), data, data + length);
            }
        } else if (type == "fdAT") {
            has_seen_image_data = true;
            if (be32(data) != next_sequence++) {
                ADD_FAILURE() << "fdAT out of sequence";
            }
            if (frames.size() < 2) {
                ADD_FAILURE() << "fdAT before the second fcTL";
            } else {
                frames.back().stream.insert(frames.back().stream.end(), data + 4, data + length);
            }
        }
        at += 12 + length;
    }
    if (declared_frames != static_cast<long>(frames.size())) {
        ADD_FAILURE() << "acTL counts " << declared_frames << " frames, the file has " << frames.size();
    }
    indexed_image canvas(width, height);
    for (const pending_frame& frame : frames) {
        if (frame.x + frame.width > width || frame.y + frame.height > height) {
            ADD_FAILURE() << "a frame beyond the picture";
            return animation;
        }
        // The frame's region as a PNG of its own, for libpng.
        std::vector<std::uint8_t> png(signature.begin(), signature.end());
        std::vector<std::uint8_t> frame_header = header;
        std::vector<std::uint8_t> size;
        append_be32(size, frame.width);
        append_be32(size, frame.height);
        std::copy(size.begin(), size.end(), frame_header.begin());
        append_chunk(png, "IHDR", frame_header);
        append_chunk(png, "PLTE", palette_chunk);
        append_chunk(png, "IDAT", frame.stream);
        append_chunk(png, "IEND", {});
        const indexed_image region = c64_picture(png, colors);
        if (region.width != frame.width || region.height != frame.height) {
            return animation;
        }
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                canvas.at(frame.x + x, frame.y + y) = region.at(x, y);
            }
        }
        animation.frames.push_back({.image = canvas,
                                    .delay_numerator = frame.numerator,
                                    .delay_denominator = frame.denominator,
                                    .x = frame.x,
                                    .y = frame.y,
                                    .width = frame.width,
                                    .height = frame.height});
    }
    return animation;
}

namespace {

struct gif_source {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
};

int read_gif(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<gif_source*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(length), source->file.size() - source->at);
    std::memcpy(out, source->file.data() + source->at, count);
    source->at += count;
    return static_cast<int>(count);
}

}  // namespace

decoded_animation decode_gif(std::span<const std::uint8_t> file, const c64_colors& colors) {
    decoded_animation animation;
    gif_source source{file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read_gif, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open the file: " << GifErrorString(error);
        return animation;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return animation;
    }
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& color = gif->SColorMap->Colors[i];
            animation.palette.push_back({color.Red, color.Green, color.Blue});
        }
    }
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (i >= animation.palette.size() || !(animation.palette[i] == colors[i])) {
            ADD_FAILURE() << "colour " << i << " of the table is not the palette's";
            break;
        }
    }
    indexed_image canvas(static_cast<std::size_t>(gif->SWidth), static_cast<std::size_t>(gif->SHeight));
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& saved = gif->SavedImages[n];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, n, &control);
        for (int e = 0; e < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = saved.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < saved.ExtensionBlockCount &&
                saved.ExtensionBlocks[e + 1].ByteCount == 3) {
                const GifByteType* loop = saved.ExtensionBlocks[e + 1].Bytes;
                animation.loops = loop[1] | (loop[2] << 8);
            }
        }
        const GifImageDesc& place = saved.ImageDesc;
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                canvas.at(static_cast<std::size_t>(place.Left + x), static_cast<std::size_t>(place.Top + y)) =
                    saved.RasterBits[y * place.Width + x];
            }
        }
        animation.frames.push_back({.image = canvas,
                                    .delay_numerator = static_cast<unsigned>(control.DelayTime),
                                    .delay_denominator = 100,
                                    .x = static_cast<std::uint32_t>(place.Left),
                                    .y = static_cast<std::uint32_t>(place.Top),
                                    .width = static_cast<std::uint32_t>(place.Width),
                                    .height = static_cast<std::uint32_t>(place.Height)});
    }
    DGifCloseFile(gif, &error);
    return animation;
}

}  // namespace memlens::testing
