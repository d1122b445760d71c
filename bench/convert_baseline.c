/* The benchmark's yardstick for memlens-convert: what a conversion of the
 * benchmark's modern snapshot takes in plain C. One read of the whole
 * input, the classic snapshot built in memory, one write of it to a
 * temporary file beside the output, fsync, close and rename; and the
 * summary line in one write. Like the converter it carries the ROMs. On modern.vsf it writes exactly the file and
 * the line that memlens-convert writes; the benchmark compares both with
 * cmp before it times anything.
 *
 * It is not a second converter. It handles only what the benchmark feeds
 * it: a snapshot with a version block whose C64MEM, C64ROM, CIA2 and
 * VIC-II records are those of x64sc (VIC-II 1.2 or 1.3), and an output
 * name in a folder it may write. Anything else ends it with exit status 1 and
 * nothing more.
 *
 * Usage: convert_baseline <in.vsf> <out.vsf> */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    /* File header: magic 19, major 1, minor 1, machine 16. */
    magic_size = 19,
    file_header_size = magic_size + 1 + 1 + 16,
    /* Version block: marker 13, major, minor, build, a 0, revision 4. */
    version_marker_size = 13,
    version_block_size = version_marker_size + 8,
    /* Module record header: name 16, major 1, minor 1, size 4. */
    name_size = 16,
    record_header_size = name_size + 1 + 1 + 4,
    memory_setup_size = 4,
    ram_size = 65536,
    vic_register_count = 64,
    /* KERNAL 8192, BASIC 8192, character ROM 4096. */
    roms_size = 8192 + 8192 + 4096,
    color_ram_size = 1024,
    /* The classic records' whole sizes. */
    classic_memory_size = record_header_size + memory_setup_size + ram_size + 3,
    classic_roms_size = record_header_size + roms_size,
    classic_video_size = 1251,
    classic_cia2_size = 67,
    /* Payload offsets of the classic VIC-II record (x64's layout). */
    classic_color_ram_offset = 43,
    classic_registers_offset = 1119,
    /* Payload offsets of x64sc's VIC-II 1.2 and 1.3. */
    x64sc_registers_offset = 1,
    x64sc_color_ram_offset = 761,
    longest_input = 4 << 20,
    output_size = file_header_size + version_block_size + classic_memory_size + classic_roms_size + classic_video_size +
                  classic_cia2_size,
};

static unsigned char input[longest_input];
static unsigned char output[output_size];
static size_t output_used = 0;

static void fail(void) {
    _exit(1);
}

static uint32_t le32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

static int field_is(const unsigned char* field, const char* text) {
    const size_t length = strlen(text);
    return memcmp(field, text, length) == 0 && (length == name_size || field[length] == 0);
}

static unsigned char* put_record_header(const char* name, unsigned major, unsigned minor, uint32_t size) {
    unsigned char* header = output + output_used;
    memcpy(header, name, strlen(name));
    header[name_size] = (unsigned char)major;
    header[name_size + 1] = (unsigned char)minor;
    for (unsigned i = 0; i < 4; ++i) {
        header[name_size + 2 + i] = (unsigned char)(size >> (8 * i));
    }
    output_used += size;
    return header + record_header_size;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fail();
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (in < 0 || fstat(in, &status) != 0 || status.st_size > longest_input) {
        fail();
    }
    const size_t input_size = (size_t)status.st_size;
    if (read(in, input, input_size) != (ssize_t)input_size) {
        fail();
    }
    close(in);

    const unsigned char* memory = NULL;
    const unsigned char* roms = NULL;
    const unsigned char* cia2 = NULL;
    const unsigned char* video = NULL;
    size_t at = file_header_size + version_block_size;
    while (at + record_header_size <= input_size) {
        const unsigned char* record = input + at;
        const uint32_t size = le32(record + name_size + 2);
        if (size < record_header_size || size > input_size - at) {
            fail();
        }
        if (field_is(record, "C64MEM")) {
            memory = record + record_header_size;
        } else if (field_is(record, "C64ROM")) {
            if (size < classic_roms_size) {
                fail();
            }
            roms = record + record_header_size;
        } else if (field_is(record, "CIA2")) {
            cia2 = record + record_header_size;
        } else if (field_is(record, "VIC-II")) {
            video = record;
        }
        at += size;
    }
    if (memory == NULL || cia2 == NULL || video == NULL) {
        fail();
    }

    /* The header: format 1.1, machine C64, the input's version block. */
    memcpy(output, input, magic_size);
    output[magic_size] = 1;
    output[magic_size + 1] = 1;
    memcpy(output + magic_size + 2, "C64", 3);
    memcpy(output + file_header_size, input + file_header_size, version_block_size);
    output[file_header_size + version_marker_size + 3] = 0;
    output_used = file_header_size + version_block_size;

    unsigned char* payload = put_record_header("C64MEM", 0, 0, classic_memory_size);
    memcpy(payload, memory, memory_setup_size + ram_size);

    if (roms != NULL) {
        payload = put_record_header("C64ROM", 0, 0, classic_roms_size);
        memcpy(payload, roms, roms_size);
    }

    payload = put_record_header("VIC-II", 1, 1, classic_video_size);
    const unsigned char* video_payload = video + record_header_size;
    for (unsigned i = 0; i < color_ram_size; ++i) {
        payload[classic_color_ram_offset + i] = video_payload[x64sc_color_ram_offset + i] & 0x0f;
    }
    memcpy(payload + classic_registers_offset, video_payload + x64sc_registers_offset, vic_register_count);

    /* Port A with the bank bits that the port's pins give. */
    payload = put_record_header("CIA2", 2, 2, classic_cia2_size);
    const unsigned port_a = cia2[0];
    const unsigned direction = cia2[2];
    payload[0] = (unsigned char)((port_a & ~3u) | ((port_a | ~direction) & 3u));
    payload[2] = (unsigned char)direction;

    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.tmp", argv[2]) >= (int)sizeof temporary) {
        fail();
    }
    const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 || write(out, output, output_used) != (ssize_t)output_used || fsync(out) != 0 || close(out) != 0 ||
        rename(temporary, argv[2]) != 0) {
        fail();
    }

    /* The PAL chips by their model byte; the benchmark feeds no other. */
    static const char* const pal_chips[] = {"6569", "8565", "6569R1"};
    const unsigned model = video_payload[0];
    if (model >= sizeof pal_chips / sizeof pal_chips[0]) {
        fail();
    }
    const unsigned char* version = input + file_header_size + version_marker_size;
    char line[512];
    const int length =
        snprintf(line, sizeof line,
                 "%s: VICE %u.%u.%u r%lu, format %u.%u, machine %.16s, VIC-II %u.%u in the x64sc layout, "
                 "chip %s (PAL)\n",
                 argv[1], version[0], version[1], version[2], (unsigned long)le32(version + 4), input[magic_size],
                 input[magic_size + 1], (const char*)input + magic_size + 2, video[name_size], video[name_size + 1],
                 pal_chips[model]);
    if (length < 0 || length >= (int)sizeof line || write(1, line, (size_t)length) != length) {
        fail();
    }
    return 0;
}
