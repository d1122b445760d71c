#include "picture/testing/scaled_image.h"

namespace memlens {

indexed_image scaled(const indexed_image& image, std::size_t factor) {
    indexed_image large(image.width * factor, image.height * factor);
    for (std::size_t y = 0; y < large.height; ++y) {
        for (std::size_t x = 0; x < large.width; ++x) {
            large.at(x, y) = image.at(x / factor, y / factor);
        }
    }
    return large;
}

}  // namespace memlens
