#include "picture/png_encode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <new>
#include <span>

namespace memlens {

namespace {

constexpr int bits_per_pixel = 4;
constexpr std::size_t pixels_per_byte = 8 / bits_per_pixel;
// Below this scale a row's repeats lie close enough behind it for zlib to
// find them unfiltered, and libpng's choice of filter, made row by row
// from the sum of the filtered bytes, gave larger files on the real
// samples; from it on, the choice gave smaller ones on nearly all of them.
constexpr std::size_t smallest_filtered_scale = 4;
// png_compression::quick. Levels 1 to 3 share zlib's fast matcher; on the
// rip's sheets level 2 took the fewest instructions (level 1 finds fewer
// matches and so codes more literals, level 3 searches longer), and level
// 3 made files 12 % smaller for 12 % more.
constexpr int quick_level = 2;

// libpng reports a failure through the error function, which must not
// return; it jumps back to the setjmp of run_guarded. The message is not
// shown: the only failure that the calls below can meet is memory.
[[noreturn]] void jump_back(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings would go to standard error, which belongs to the program.
void ignore_warning(png_structp, png_const_charp) {}

// The file grows in memory. Nothing that throws may unwind through
// libpng's C frames, so a failed allocation becomes libpng's error.
void append_to_file(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool is_stored = true;
    try {
        file->insert(file->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        is_stored = false;
    }
    if (is_stored == false) {
        png_error(png, "out of memory");
    }
}

void flush_nothing(png_structp) {}

class png_writer {
public:
    png_writer() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_back, ignore_warning);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, nullptr);
            throw std::bad_alloc();
        }
    }
    ~png_writer() { png_destroy_write_struct(&png_, &info_); }

    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct encoding {
    png_structp png;
    png_infop info;
    const indexed_image* image;
    std::span<const rgb_color> colors;
    std::size_t scale;
    png_compression compression;
    std::span<png_byte> wide_row;
    std::span<png_byte> packed_row;
    // 4: two pixels a byte; 8: a byte a pixel, for a palette of more than
    // 16 colours.
    int bit_depth = bits_per_pixel;
};

// Row `y` of the picture, every pixel `scale` times, two pixels a byte with
// the left one in the high half; an odd last pixel leaves the low half 0.
// An enlarged row is first widened into `wide_row`, a byte a pixel, so that
// the packing is one plain loop over pairs.
void pack_row(const indexed_image& image, std::size_t y, std::size_t scale, std::span<png_byte> wide_row,
              std::span<png_byte> packed_row) {
    const std::uint8_t* row = &image.pixels[y * image.width];
    std::size_t width = image.width;
    if (scale > 1) {
        png_byte* out = wide_row.data();
        for (std::size_t x = 0; x < image.width; ++x) {
            out = std::fill_n(out, scale, row[x]);
        }
        row = wide_row.data();
        width *= scale;
    }
    const std::size_t pairs = width / pixels_per_byte;
    for (std::size_t i = 0; i < pairs; ++i) {
        packed_row[i] = static_cast<png_byte>(((row[2 * i] & 0x0f) << bits_per_pixel) | (row[2 * i + 1] & 0x0f));
    }
    if (width % pixels_per_byte != 0) {
        packed_row[pairs] = static_cast<png_byte>((row[width - 1] & 0x0f) << bits_per_pixel);
    }
}

// Runs between libpng's calls, which may jump out of it: it holds nothing
// that a destructor would have to release.
void write_picture(const encoding& work) {
    std::array<png_color, 256> palette{};
    for (std::size_t i = 0; i < work.colors.size(); ++i) {
        const rgb_color& color = work.colors[i];
        palette[i] = png_color{color.red, color.green, color.blue};
    }
    const indexed_image& image = *work.image;
    png_set_IHDR(work.png, work.info, static_cast<png_uint_32>(image.width * work.scale),
                 static_cast<png_uint_32>(image.height * work.scale), work.bit_depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(work.png, work.info, palette.data(), static_cast<int>(work.colors.size()));
    png_set_sRGB(work.png, work.info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(work.png, PNG_FILTER_TYPE_BASE,
                   work.scale >= smallest_filtered_scale ? (PNG_FILTER_NONE | PNG_FILTER_UP) : PNG_FILTER_NONE);
    // zlib's default strategy, which libpng takes for unfiltered rows, also
    // for filtered ones: libpng's own choice there (Z_FILTERED) made the
    // files 1 to 4 % larger.
    png_set_compression_strategy(work.png, Z_DEFAULT_STRATEGY);
    png_set_compression_level(work.png,
                              work.compression == png_compression::quick ? quick_level : Z_DEFAULT_COMPRESSION);
    png_write_info(work.png, work.info);
    for (std::size_t y = 0; y < image.height; ++y) {
        if (work.bit_depth == 8) {
            std::copy_n(&image.pixels[y * image.width], image.width, work.packed_row.data());
        } else {
            pack_row(image, y, work.scale, work.wide_row, work.packed_row);
        }
        for (std::size_t repeat = 0; repeat < work.scale; ++repeat) {
            png_write_row(work.png, work.packed_row.data());
        }
    }
    png_write_end(work.png, work.info);
}

// Whether write_picture ran to its end; false when libpng reported a
// failure. Kept apart so that the frame of the setjmp holds no variable
// that the jump could leave stale.
bool run_guarded(const encoding& work) {
    if (setjmp(png_jmpbuf(work.png)) != 0) {
        return false;
    }
    write_picture(work);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const indexed_image& image, const c64_colors& colors, std::size_t scale,
                                     png_compression compression) {
    assert(image.width > 0 && image.height > 0 && scale > 0);
    assert(image.pixels.size() == image.width * image.height);
    const png_writer writer;
    std::vector<std::uint8_t> file;
    // The picture's size at 4 bits a pixel: more than most pictures
    // compress to, so that the file rarely has to move while it grows.
    file.reserve(image.width * image.height / pixels_per_byte + 1024);
    png_set_write_fn(writer.png(), &file, append_to_file, flush_nothing);
    std::vector<png_byte> wide_row(scale > 1 ? image.width * scale : 0);
    std::vector<png_byte> packed_row((image.width * scale + pixels_per_byte - 1) / pixels_per_byte);
    const encoding work{writer.png(), writer.info(), &image, colors, scale, compression, wide_row, packed_row};
    if (run_guarded(work) == false) {
        throw std::bad_alloc();
    }
    return file;
}

std::vector<std::uint8_t> encode_png_with_palette(const indexed_image& image, std::span<const rgb_color> palette) {
    assert(image.width > 0 && image.height > 0 && palette.empty() == false && palette.size() <= 256);
    assert(image.pixels.size() == image.width * image.height);
    const png_writer writer;
    std::vector<std::uint8_t> file;
    png_set_write_fn(writer.png(), &file, append_to_file, flush_nothing);
    std::vector<png_byte> row(image.width);
    const encoding work{writer.png(), writer.info(), &image, palette, 1, png_compression::thorough, {}, row, 8};
    if (run_guarded(work) == false) {
        throw std::bad_alloc();
    }
    return file;
}

std::vector<std::uint8_t> encode_png(const indexed_image& image) {
    return encode_png(image, c64_palette, 1);
}

}  // namespace memlens
