#include "picture/testing/decoded_png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace memlens::testing {

namespace {

std::uint32_t be32(std::span<const std::uint8_t> bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk: length 4 (big-endian, of the data), type 4, data, CRC 4.
constexpr std::size_t chunk_overhead = 4 + 4 + 4;

// The IHDR and PLTE chunks, by a walk of the chunks.
bool read_chunks(std::span<const std::uint8_t> file, decoded_png& png) {
    if (file.size() < png_signature.size() ||
        std::equal(png_signature.begin(), png_signature.end(), file.begin()) == false) {
        ADD_FAILURE() << "no PNG signature";
        return false;
    }
    std::size_t at = png_signature.size();
    while (at + chunk_overhead <= file.size()) {
        const std::uint32_t length = be32(file.subspan(at, 4));
        const std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        if (at + chunk_overhead + length > file.size()) {
            ADD_FAILURE() << "chunk " << type << " runs beyond the end";
            return false;
        }
        const std::span<const std::uint8_t> data = file.subspan(at + 8, length);
        if (type == "IHDR" && length >= 10) {
            png.width = be32(data.subspan(0, 4));
            png.height = be32(data.subspan(4, 4));
            png.bit_depth = data[8];
            png.color_type = data[9];
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 3 <= length; i += 3) {
                png.palette.push_back({data[i], data[i + 1], data[i + 2]});
            }
        }
        at += chunk_overhead + length;
    }
    return true;
}

std::uint32_t packed(const rgb_color& color) {
    return (std::uint32_t{color.red} << 16) | (std::uint32_t{color.green} << 8) | color.blue;
}

}  // namespace

decoded_png decode_png(std::span<const std::uint8_t> file) {
    decoded_png png;
    if (read_chunks(file, png) == false) {
        return png;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        ADD_FAILURE() << "libpng: " << image.message;
        return png;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "libpng: " << image.message;
        png_image_free(&image);
        return png;
    }
    png.image = indexed_image(image.width, image.height);
    for (std::size_t i = 0; i < png.image.pixels.size(); ++i) {
        const rgb_color color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        std::size_t index = 0;
        while (index < png.palette.size() && png.palette[index] != color) {
            ++index;
        }
        if (index == png.palette.size()) {
            ADD_FAILURE() << "pixel " << i << " has a colour outside the palette";
            return png;
        }
        png.image.pixels[i] = static_cast<std::uint8_t>(index);
    }
    return png;
}

rgb_picture decode_rgb_png(std::span<const std::uint8_t> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        ADD_FAILURE() << "libpng: " << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "libpng: " << image.message;
        png_image_free(&image);
        return {};
    }
    rgb_picture picture{.width = image.width, .height = image.height, .pixels = {}};
    picture.pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 3 <= rgb.size(); i += 3) {
        picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    }
    return picture;
}

::testing::AssertionResult is_indexed_png_of(const decoded_png& png, const c64_colors& colors) {
    constexpr int palette_color_type = 3;
    if (png.color_type != palette_color_type || png.bit_depth != 4) {
        return ::testing::AssertionFailure()
               << "colour type " << png.color_type << ", bit depth " << png.bit_depth << "; expected 3 and 4";
    }
    if (png.palette.size() != c64_color_count) {
        return ::testing::AssertionFailure() << png.palette.size() << " palette entries";
    }
    for (std::size_t i = 0; i < c64_color_count; ++i) {
        if (png.palette[i] != colors[i]) {
            return ::testing::AssertionFailure() << "palette entry " << i << " is not C64 colour " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult is_c64_indexed_png(const decoded_png& png) {
    return is_indexed_png_of(png, c64_palette);
}

indexed_image c64_picture(std::span<const std::uint8_t> file) {
    return c64_picture(file, c64_palette);
}

indexed_image c64_picture(std::span<const std::uint8_t> file, const c64_colors& colors) {
    const decoded_png png = decode_png(file);
    EXPECT_TRUE(is_indexed_png_of(png, colors));
    EXPECT_EQ(png.width, png.image.width);
    EXPECT_EQ(png.height, png.image.height);
    return png.image;
}

int announced_zlib_level(std::span<const std::uint8_t> file) {
    std::size_t at = png_signature.size();
    while (at + chunk_overhead <= file.size()) {
        const std::uint32_t length = be32(file.subspan(at, 4));
        const std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        if (type == "IDAT" && length >= 2 && at + chunk_overhead + length <= file.size()) {
            return file[at + 8 + 1] >> 6;
        }
        at += chunk_overhead + length;
    }
    ADD_FAILURE() << "no IDAT chunk with a zlib header";
    return -1;
}

std::ostream& operator<<(std::ostream& out, const pixel_difference& d) {
    if (d.pixels == 0) {
        return out << "no pixel differs";
    }
    return out << d.pixels << " pixels differ, within x " << d.left << "-" << d.right << ", y " << d.top << "-"
               << d.bottom;
}

pixel_difference difference_up_to_palette(const indexed_image& frame, const rgb_picture& picture) {
    if (frame.width != picture.width || frame.height != picture.height) {
        return {.pixels = frame.pixels.size(), .left = 0, .top = 0, .right = frame.width, .bottom = frame.height};
    }
    std::map<std::uint8_t, std::uint32_t> rgb_of_number;
    std::map<std::uint32_t, std::uint8_t> number_of_rgb;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        rgb_of_number.try_emplace(frame.pixels[i], packed(picture.pixels[i]));
        number_of_rgb.try_emplace(packed(picture.pixels[i]), frame.pixels[i]);
    }
    return difference_where(frame.width, frame.height, [&](std::size_t x, std::size_t y) {
        const std::size_t i = y * frame.width + x;
        const std::uint32_t rgb = packed(picture.pixels[i]);
        return rgb_of_number[frame.pixels[i]] != rgb || number_of_rgb[rgb] != frame.pixels[i];
    });
}

::testing::AssertionResult equals_up_to_palette(const indexed_image& frame, const rgb_picture& picture) {
    if (frame.width != picture.width || frame.height != picture.height) {
        return ::testing::AssertionFailure() << "frame " << frame.width << " x " << frame.height << ", picture "
                                             << picture.width << " x " << picture.height;
    }
    const pixel_difference d = difference_up_to_palette(frame, picture);
    if (d.pixels != 0) {
        return ::testing::AssertionFailure() << d << " (first colour of each number taken as its RGB)";
    }
    return ::testing::AssertionSuccess();
}

std::string pixel_text(const indexed_image& image, std::size_t x, std::size_t y, std::size_t count) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count && x + i < image.width && y < image.height; ++i) {
        text += digits[image.at(x + i, y) & 0x0f];
    }
    return text;
}

}  // namespace memlens::testing
