/* The benchmark's yardstick for memlens-png: what drawing a Koala file as a
 * PNG takes in plain C with libpng. One read of the file, the multicolour
 * picture decoded, each row packed once (two pixels a byte, every pixel
 * SCALE times) and given to libpng SCALE times, with the settings that
 * memlens-png uses (bit depth 4, the palette, sRGB, zlib's default level
 * and strategy, no filter below scale 4 and libpng's choice between none
 * and the row above from 4 on), streamed into a temporary file beside the
 * output, then fsync, close and rename. The benchmark checks with cmp that
 * it leaves exactly memlens-png's file before it times anything.
 *
 * It handles only what the benchmark feeds it: a Koala file of 10003 bytes
 * and an output name in a folder it may write. Anything else ends it with
 * exit status 1.
 *
 * Usage: png_baseline [--scale N] <in-koala.kla> <out.png> */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

enum {
    width = 320,
    height = 200,
    columns = 40,
    /* Load address 2, bitmap 8000, screen 1000, colour RAM 1000, background 1. */
    bitmap_at = 2,
    screen_at = bitmap_at + 8000,
    color_ram_at = screen_at + 1000,
    background_at = color_ram_at + 1000,
    koala_size = background_at + 1,
    largest_scale = 16,
    smallest_filtered_scale = 4,
};

/* The "Pepto" PAL palette, by C64 colour number. */
static const png_color palette[16] = {
    {0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}, {0x68, 0x37, 0x2b}, {0x70, 0xa4, 0xb2},
    {0x6f, 0x3d, 0x86}, {0x58, 0x8d, 0x43}, {0x35, 0x28, 0x79}, {0xb8, 0xc7, 0x6f},
    {0x6f, 0x4f, 0x25}, {0x43, 0x39, 0x00}, {0x9a, 0x67, 0x59}, {0x44, 0x44, 0x44},
    {0x6c, 0x6c, 0x6c}, {0x9a, 0xd2, 0x84}, {0x6c, 0x5e, 0xb5}, {0x95, 0x95, 0x95},
};

static unsigned char koala[koala_size + 1];
static unsigned char pixels[height][width];
static unsigned char packed_row[width * largest_scale / 2];

static void fail(void) {
    _exit(1);
}

/* libpng's failures end the program where they happen. */
static void png_failed(png_structp png, png_const_charp message) {
    (void)png;
    (void)message;
    fail();
}

/* Bit pair 00 the background, 01 and 10 the screen byte's high and low
 * half, 11 the colour RAM; each pair is two pixels wide. */
static void decode_koala(void) {
    const unsigned background = koala[background_at] & 0x0fu;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned column = 0; column < columns; ++column) {
            const unsigned cell = (y / 8) * columns + column;
            const unsigned bits = koala[bitmap_at + cell * 8 + y % 8];
            const unsigned screen = koala[screen_at + cell];
            const unsigned colors[4] = {background, screen >> 4, screen & 0x0fu, koala[color_ram_at + cell] & 0x0fu};
            for (unsigned pair = 0; pair < 4; ++pair) {
                const unsigned char color = (unsigned char)colors[(bits >> (6 - 2 * pair)) & 3u];
                pixels[y][column * 8 + pair * 2] = color;
                pixels[y][column * 8 + pair * 2 + 1] = color;
            }
        }
    }
}

static void pack_row(unsigned y, unsigned scale) {
    size_t at = 0;
    int is_high_half = 1;
    for (unsigned x = 0; x < width; ++x) {
        for (unsigned repeat = 0; repeat < scale; ++repeat) {
            if (is_high_half) {
                packed_row[at] = (unsigned char)(pixels[y][x] << 4);
            } else {
                packed_row[at] = (unsigned char)(packed_row[at] | pixels[y][x]);
                ++at;
            }
            is_high_half = !is_high_half;
        }
    }
}

int main(int argc, char** argv) {
    unsigned scale = 1;
    if (argc == 5 && strcmp(argv[1], "--scale") == 0) {
        scale = (unsigned)atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 3 || scale < 1 || scale > largest_scale) {
        fail();
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0 || read(in, koala, sizeof koala) != koala_size) {
        fail();
    }
    close(in);
    decode_koala();

    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.tmp", argv[2]) >= (int)sizeof temporary) {
        fail();
    }
    const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* file = out < 0 ? NULL : fdopen(out, "wb");
    if (file == NULL || setvbuf(file, NULL, _IOFBF, 1 << 16) != 0) {
        fail();
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, png_failed, NULL);
    png_infop info = png == NULL ? NULL : png_create_info_struct(png);
    if (info == NULL) {
        fail();
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width * scale, height * scale, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, palette, 16);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   scale >= smallest_filtered_scale ? (PNG_FILTER_NONE | PNG_FILTER_UP) : PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) {
        pack_row(y, scale);
        for (unsigned repeat = 0; repeat < scale; ++repeat) {
            png_write_row(png, packed_row);
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fflush(file) != 0 || fsync(out) != 0 || fclose(file) != 0 || rename(temporary, argv[2]) != 0) {
        fail();
    }
    return 0;
}
