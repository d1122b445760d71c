#include "picture/png_encode.h"

#include <png.h>

#include <cassert>
#include <cstring>
#include <new>

#include "common/palette.h"

namespace memlens {

namespace {

// libpng's simplified writer stores an image of at most 16 colour-map
// entries with 4 bits a pixel, and the colour map as its PLTE chunk.
struct png_image_owner {
    png_image image{};
    ~png_image_owner() { png_image_free(&image); }
};

}  // namespace

std::vector<std::uint8_t> encode_png(const indexed_image& image) {
    assert(image.width > 0 && image.height > 0);
    assert(image.pixels.size() == image.width * image.height);
    std::vector<png_byte> color_map;
    for (const rgb_color& color : c64_palette) {
        color_map.push_back(color.red);
        color_map.push_back(color.green);
        color_map.push_back(color.blue);
    }
    png_image_owner owner;
    owner.image.version = PNG_IMAGE_VERSION;
    owner.image.width = static_cast<png_uint_32>(image.width);
    owner.image.height = static_cast<png_uint_32>(image.height);
    owner.image.format = PNG_FORMAT_RGB_COLORMAP;
    owner.image.colormap_entries = c64_color_count;

    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&owner.image, nullptr, &size, 0, image.pixels.data(), 0, color_map.data()) == 0) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> file(size);
    if (png_image_write_to_memory(&owner.image, file.data(), &size, 0, image.pixels.data(), 0, color_map.data()) == 0) {
        throw std::bad_alloc();
    }
    file.resize(size);
    return file;
}

}  // namespace memlens
