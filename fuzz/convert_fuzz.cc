// The fuzz target of memlens-convert: each input is a snapshot file, which
// memlens-convert converts in this process; when it succeeds, memlens runs
// on the result in this process too. Besides what the sanitizers catch, a
// finding is a refusal that leaves a file behind, an exit status other than
// 0 and 1, a converted file that memlens does not read to a complete run,
// and a run whose report or files differ from what the reader read of the
// input: the bank its pins select, the registers, the RAM and colour RAM.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/companion_run.h"
#include "common/refusal.h"
#include "common/vice_snapshot.h"
#include "convert/convert_program.h"
#include "driver/program_entry.h"
#include "fuzz/harness_files.h"

namespace {

using memlens::fuzzing::file_content;
using memlens::fuzzing::harness_failure;
using memlens::fuzzing::private_directory;
using memlens::fuzzing::put_file;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_convert_fuzz finding: %s\n", what);
    __builtin_trap();
}

std::string stream_text(int fd) {
    std::string text;
    std::array<char, 4096> chunk{};
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
        if (got <= 0) {
            return text;
        }
        text.append(chunk.data(), static_cast<std::size_t>(got));
        at += got;
    }
}

class workspace {
public:
    workspace()
        : directory_(private_directory("memlens-convert-fuzz")),
          input_(directory_ + "/in.vsf"),
          classic_(directory_ + "/classic.vsf"),
          base_(directory_ + "/out") {
        null_fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        console_fd_ = ::memfd_create("memlens-console", MFD_CLOEXEC);
        if (null_fd_ < 0 || console_fd_ < 0) {
            harness_failure("cannot open the consoles in", directory_);
        }
    }
    ~workspace() {
        clean();
        ::unlink(input_.c_str());
        ::rmdir(directory_.c_str());
    }
    workspace(const workspace&) = delete;
    workspace& operator=(const workspace&) = delete;

    const std::string& input() const { return input_; }
    const std::string& classic() const { return classic_; }
    std::string output(const char* suffix) const { return base_ + suffix; }

    int run_convert() const {
        std::string program = "memlens-convert";
        std::string input = input_;
        std::string classic = classic_;
        std::array<char*, 4> argv = {program.data(), input.data(), classic.data(), nullptr};
        return memlens::run_convert(3, argv.data(), null_fd_, null_fd_);
    }

    // memlens on the classic snapshot; returns its status and leaves its
    // console text in `report`.
    int run_memlens(std::string& report) const {
        if (::ftruncate(console_fd_, 0) != 0) {
            harness_failure("cannot empty the console of", directory_);
        }
        const std::array<const char*, 4> argv = {"memlens", classic_.c_str(), base_.c_str(), nullptr};
        const int status = memlens::run_program(3, argv.data(), console_fd_);
        report = stream_text(console_fd_);
        return status;
    }

    // The names in the directory besides the input.
    std::vector<std::string> left_behind() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            if (entry.path() != input_) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    void clean() const {
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            if (entry.path() != input_) {
                ::unlink(entry.path().c_str());
            }
        }
    }

private:
    std::string directory_;
    std::string input_;
    std::string classic_;
    std::string base_;
    int null_fd_ = -1;
    int console_fd_ = -1;
};

const workspace& the_workspace() {
    static const workspace space;
    return space;
}

std::string hex(unsigned value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "$%04x", value & 0xffffu);
    return text.data();
}

// What memlens must see in the classic snapshot of `snapshot`.
struct expected_run {
    std::string report;
    std::string picture_suffix;
    std::vector<std::uint8_t> picture;
    std::vector<std::uint8_t> sprites;
};

void put_address(std::vector<std::uint8_t>& file, unsigned address) {
    file.push_back(static_cast<std::uint8_t>(address & 0xff));
    file.push_back(static_cast<std::uint8_t>(address >> 8));
}

void put_ram(std::vector<std::uint8_t>& file, const memlens::c64_snapshot& snapshot, unsigned address,
             std::size_t length) {
    file.insert(file.end(), snapshot.ram.begin() + address, snapshot.ram.begin() + address + length);
}

expected_run expect_from(const memlens::c64_snapshot& snapshot) {
    const auto& registers = snapshot.vic_registers;
    const unsigned bank =
        memlens::vic_bank_address(memlens::port_a_pins(snapshot.cia2_port_a, snapshot.cia2_port_a_direction));
    const unsigned d018 = registers[0x18];
    const unsigned bitmap = bank + ((d018 & 8u) != 0 ? 0x2000u : 0u);
    const unsigned font = bank + ((d018 >> 1) & 7u) * 0x800u;
    const unsigned screen = bank + (d018 >> 4) * 0x400u;
    const bool is_bitmap = (registers[0x11] & 0x20) != 0;
    const bool is_multicolor = (registers[0x16] & 0x10) != 0;
    const bool has_font = font != 0x1000 && font != 0x1800 && font != 0x9000 && font != 0x9800;

    expected_run run;
    run.report = "processing...\n addr_vicbank = " + hex(bank) + "\n addr_bitmap = " + hex(bitmap) +
                 "\n addr_screen = " + hex(screen) + "\n addr_font = " + hex(font) + "\n";
    for (const unsigned reg : {0x11u, 0x15u, 0x16u, 0x18u, 0x20u, 0x21u}) {
        run.report += " $d0" + std::string(hex(reg).substr(3)) + " = " + hex(registers[reg]) + "\n";
    }
    put_address(run.sprites, 0x2000);
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned sprite = bank + snapshot.ram[screen + 0x3f8 + i] * 64u;
        run.report += " value_sprite" + std::to_string(i + 1) + "_memory = " + hex(sprite) + "\n";
        put_ram(run.sprites, snapshot, sprite, 63);
        run.sprites.push_back(0);
    }
    run.report += "processing done.\n\n";

    std::vector<std::uint8_t>& picture = run.picture;
    const auto color_ram = std::span(snapshot.color_ram).first(1000);
    if (is_bitmap) {
        run.picture_suffix = is_multicolor ? "-koala.kla" : "-hires.hir";
        put_address(picture, 0x6000);
        put_ram(picture, snapshot, bitmap, 8000);
        put_ram(picture, snapshot, screen, 1000);
        if (is_multicolor) {
            picture.insert(picture.end(), color_ram.begin(), color_ram.end());
            picture.push_back(registers[0x21]);
        } else {
            picture.push_back(registers[0x20]);
        }
    } else {
        run.picture_suffix = "-petscii.bin";
        put_address(picture, 0x3000);
        if (has_font) {
            put_ram(picture, snapshot, font, 2048);
        }
        put_ram(picture, snapshot, screen, 1000);
        picture.insert(picture.end(), color_ram.begin(), color_ram.end());
        picture.push_back(registers[0x20]);
    }
    return run;
}

void check_memlens_on(const workspace& space) {
    std::optional<memlens::c64_snapshot> snapshot;
    try {
        snapshot = memlens::read_c64_snapshot(space.input());
    } catch (const memlens::refusal&) {
        finding("a converted input that the reader then refuses");
    }
    std::string console;
    if (space.run_memlens(console) != 0) {
        finding("memlens does not complete its run on a converted snapshot");
    }
    const expected_run expected = expect_from(*snapshot);
    const std::size_t report_at = console.find("processing...\n");
    if (report_at == std::string::npos || console.compare(report_at, expected.report.size(), expected.report) != 0) {
        finding("memlens reports another video state than the reader read");
    }
    if (file_content(space.output(expected.picture_suffix.c_str())) != expected.picture) {
        finding("memlens writes another picture than the reader read");
    }
    if (file_content(space.output("-spriteset.spr")) != expected.sprites) {
        finding("memlens writes other sprites than the reader read");
    }
    if (space.left_behind().size() != 3) {
        finding("a complete two-step run that leaves other files than the classic snapshot and two outputs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const workspace& space = the_workspace();
    put_file(space.input(), std::span(data, size));
    const int status = space.run_convert();
    if (status == memlens::exit_success) {
        check_memlens_on(space);
    } else if (status == memlens::exit_refused) {
        if (space.left_behind().empty() == false) {
            finding("a refused input that leaves a file behind");
        }
    } else {
        finding("an exit status that a snapshot's bytes cannot give");
    }
    space.clean();
    return 0;
}
