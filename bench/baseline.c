/* The benchmark's yardstick: what a memlens run on the benchmark's snapshots
 * does, in plain C with as few system calls as it takes. On those snapshots
 * it prints exactly memlens's console text, in the same 256-byte console
 * writes, and writes exactly its Koala and sprite set files, one write per
 * block; the benchmark compares both with cmp before it times anything.
 *
 * It is not a second memlens. It handles only what the benchmark feeds it:
 * an accepted header and whole records of a C64 in multicolour bitmap mode,
 * run with short names on a file that is not a terminal. It has no error
 * report, no terminal handling, no usage text and no 255-character cut of
 * names; anything else ends it with exit status 1 and nothing more.
 *
 * Where it saves calls: one fstat for the file size instead of one per
 * end-of-file test, the header in one read, each record header in one pread
 * (no moves of the file position) and the captures by pread.
 *
 * Usage: baseline <inname.vsf> <outname> */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    console_buffer_size = 256,
    /* Module record header: name 16, major 1, minor 1, size 4. */
    module_header_size = 16 + 1 + 1 + 4,
    /* File header: magic 19, major 1, minor 1, machine 16. */
    file_header_size = 19 + 1 + 1 + 16,
    /* Version block: marker 13, version 8. */
    version_marker_size = 13,
    version_block_size = version_marker_size + 8,
    ram_size = 65536,
    vic_register_count = 48,
    cia2_register_count = 15,
    color_ram_size = 1000,
    bitmap_size = 8000,
    screen_size = 1000,
    sprite_data_size = 63,
    longest_file_name = 255,
};

/* Captured pieces, counted from the record's first byte. */
static const uint64_t ram_offset = module_header_size + 4;
static const uint64_t vic_registers_offset = module_header_size + 1119;
static const uint64_t color_ram_offset = module_header_size + 43;
static const uint64_t cia2_registers_offset = module_header_size;

static unsigned char ram[ram_size];
static unsigned char vic_registers[vic_register_count];
static unsigned char cia2_registers[cia2_register_count];
static unsigned char color_ram[color_ram_size];

static char console_buffer[console_buffer_size];
static size_t console_used = 0;

static void fail(void) {
    _exit(1);
}

static void console_write_out(void) {
    if (console_used != 0 && write(1, console_buffer, console_used) != (ssize_t)console_used) {
        fail();
    }
    console_used = 0;
}

/* memlens's console: the buffer is written out whenever it is full. */
static void put_bytes(const char* bytes, size_t length) {
    while (length != 0) {
        const size_t room = console_buffer_size - console_used;
        const size_t taken = length < room ? length : room;
        memcpy(console_buffer + console_used, bytes, taken);
        console_used += taken;
        bytes += taken;
        length -= taken;
        if (console_used == console_buffer_size) {
            console_write_out();
        }
    }
}

static void put_text(const char* text) {
    put_bytes(text, strlen(text));
}

static void put_number(uint64_t number) {
    char digits[20];
    size_t at = sizeof digits;
    do {
        digits[--at] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    put_bytes(digits + at, sizeof digits - at);
}

static void put_hex_line(const char* label, unsigned value) {
    static const char hex[] = "0123456789abcdef";
    const char word[6] = {'$', hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15], hex[value & 15],
                          '\n'};
    put_text(label);
    put_bytes(word, sizeof word);
}

static void put_count(size_t delivered) {
    put_text("(");
    put_number(delivered);
    put_text("b)");
}

/* A NUL-filled field's text: its bytes up to the first NUL. */
static size_t field_length(const unsigned char* field, size_t size) {
    size_t length = 0;
    while (length < size && field[length] != 0) {
        ++length;
    }
    return length;
}

static int field_is(const unsigned char* field, size_t size, const char* text) {
    const size_t length = field_length(field, size);
    return length == strlen(text) && memcmp(field, text, length) == 0;
}

static size_t read_at(int fd, void* into, size_t length, uint64_t offset) {
    const ssize_t delivered = pread(fd, into, length, (off_t)offset);
    if (delivered < 0) {
        fail();
    }
    return (size_t)delivered;
}

static void read_snapshot(const char* name) {
    put_text("Opening snapshot \"");
    put_text(name);
    put_text("\" for reading...");
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        fail();
    }
    put_text(" done.\n");
    const uint64_t file_size = (uint64_t)status.st_size;

    unsigned char header[file_header_size + version_block_size];
    if (read(fd, header, sizeof header) != (ssize_t)sizeof header) {
        fail();
    }
    if (memcmp(header, "VICE Snapshot File\x1a", 19) != 0 || header[19] != 1 || header[20] != 1 ||
        field_is(header + 21, 16, "C64") == 0) {
        fail();
    }
    const int has_version = memcmp(header + file_header_size, "VICE Version\x1a", version_marker_size) == 0;
    put_text(
        "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"C64\" (ok)"
        ", vice version ");
    put_text(has_version ? "given, done.\n" : "not given, done.\n");

    uint64_t start = file_header_size + (has_version ? version_block_size : 0);
    while (start < file_size) {
        unsigned char record[module_header_size];
        if (read_at(fd, record, sizeof record, start) != sizeof record) {
            fail();
        }
        const uint32_t size = (uint32_t)record[18] | ((uint32_t)record[19] << 8) | ((uint32_t)record[20] << 16) |
                              ((uint32_t)record[21] << 24);
        put_text(" reading module \"");
        put_bytes((const char*)record, field_length(record, 16));
        put_text("\" (v");
        put_number(record[16]);
        put_text(".");
        put_number(record[17]);
        put_text(") ");
        put_number(size);
        put_text("bytes");
        if (field_is(record, 16, "C64MEM")) {
            put_text(" -> reading...");
            put_count(read_at(fd, ram, ram_size, start + ram_offset));
            put_text(" done.\n");
        } else if (field_is(record, 16, "VIC-II")) {
            put_text(" -> reading...");
            put_count(read_at(fd, vic_registers, vic_register_count, start + vic_registers_offset));
            put_count(read_at(fd, color_ram, color_ram_size, start + color_ram_offset));
            put_text(" done.\n");
        } else if (field_is(record, 16, "CIA2")) {
            put_text(" -> reading...");
            put_count(read_at(fd, cia2_registers, cia2_register_count, start + cia2_registers_offset));
            put_text(" done.\n");
        } else {
            put_text(" -> skipping\n");
        }
        /* As in memlens, a record of size 0 is the last one read; any other
         * size moves the walk forward, and the sum is in 64 bits. */
        if (size == 0) {
            break;
        }
        start += size;
    }
    close(fd);
    put_text("reading done.\n\n");
}

static void write_block(int fd, const void* bytes, size_t length) {
    if (write(fd, bytes, length) != (ssize_t)length) {
        fail();
    }
}

static int create_file(const char* opening, const char* name) {
    put_text(opening);
    put_text(name);
    put_text("\" for writing...");
    const int fd = open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail();
    }
    put_text(" done.\n");
    return fd;
}

/* No heap: the first malloc of a process costs system calls of its own. */
static char name_buffer[longest_file_name + 1];

static const char* file_name(const char* base, const char* suffix) {
    const size_t base_length = strlen(base);
    const size_t suffix_length = strlen(suffix);
    if (base_length + suffix_length > longest_file_name) {
        fail();
    }
    memcpy(name_buffer, base, base_length);
    memcpy(name_buffer + base_length, suffix, suffix_length + 1);
    return name_buffer;
}

int main(int argc, char** argv) {
    put_text(
        "memlens v1.2 [18.04.2017] *** by quietOtter\n"
        "Description: Reads a vice C64 snapshot file (*.vsf) and writes the current "
        "koala/hires/petscii and a spriteset.\n");
    if (argc != 3) {
        fail();
    }
    read_snapshot(argv[1]);

    const unsigned d018 = vic_registers[0x18];
    const unsigned bank = 0xc000u - (cia2_registers[0] & 3u) * 0x4000u;
    const unsigned bitmap = bank + ((d018 & 0x08u) != 0 ? 0x2000u : 0u);
    const unsigned font = bank + ((d018 >> 1) & 7u) * 0x0800u;
    const unsigned screen = bank + ((d018 >> 4) & 15u) * 0x0400u;
    unsigned sprites[8];
    for (unsigned i = 0; i < 8; ++i) {
        sprites[i] = bank + ram[screen + 0x3f8 + i] * 64u;
    }
    const int is_koala = (vic_registers[0x11] & 0x20u) != 0 && (vic_registers[0x16] & 0x10u) != 0;
    if (is_koala == 0) {
        fail();
    }

    put_text("processing...\n");
    put_hex_line(" addr_vicbank = ", bank);
    put_hex_line(" addr_bitmap = ", bitmap);
    put_hex_line(" addr_screen = ", screen);
    put_hex_line(" addr_font = ", font);
    static const unsigned shown_registers[6] = {0x11, 0x15, 0x16, 0x18, 0x20, 0x21};
    static const char* const register_labels[6] = {
        " $d011 = ", " $d015 = ", " $d016 = ", " $d018 = ", " $d020 = ", " $d021 = "};
    for (unsigned i = 0; i < 6; ++i) {
        put_hex_line(register_labels[i], vic_registers[shown_registers[i]]);
    }
    static const char* const sprite_labels[8] = {
        " value_sprite1_memory = ", " value_sprite2_memory = ", " value_sprite3_memory = ", " value_sprite4_memory = ",
        " value_sprite5_memory = ", " value_sprite6_memory = ", " value_sprite7_memory = ", " value_sprite8_memory = ",
    };
    for (unsigned i = 0; i < 8; ++i) {
        put_hex_line(sprite_labels[i], sprites[i]);
    }
    put_text("processing done.\n\n");

    /* The Koala file ends with the background colour, $d021. */
    int fd = create_file("Opening file \"", file_name(argv[2], "-koala.kla"));
    static const unsigned char load_6000[2] = {0x00, 0x60};
    put_text(" writing koala-image ($6000): load address");
    write_block(fd, load_6000, sizeof load_6000);
    put_text(", bitmap");
    write_block(fd, ram + bitmap, bitmap_size);
    put_text(", screen");
    write_block(fd, ram + screen, screen_size);
    put_text(", colram");
    write_block(fd, color_ram, color_ram_size);
    put_text(", background color\n");
    write_block(fd, &vic_registers[0x21], 1);
    put_text("writing done.\n");
    close(fd);

    fd = create_file("Opening sprites \"", file_name(argv[2], "-spriteset.spr"));
    static const unsigned char load_2000[2] = {0x00, 0x20};
    static const unsigned char filler[1] = {0};
    put_text(" writing sprites: load address");
    write_block(fd, load_2000, sizeof load_2000);
    static const char* const sprite_pieces[8] = {
        ", sprite 1", ", sprite 2", ", sprite 3", ", sprite 4", ", sprite 5", ", sprite 6", ", sprite 7", ", sprite 8 ",
    };
    for (unsigned i = 0; i < 8; ++i) {
        put_text(sprite_pieces[i]);
        write_block(fd, ram + sprites[i], sprite_data_size);
        write_block(fd, filler, sizeof filler);
    }
    put_text("writing done.\n");
    close(fd);
    console_write_out();
    return 0;
}
