// The fuzz target of memlens-convert: each input is a snapshot file, which
// memlens-convert converts in this process; when it succeeds, memlens runs
// on the result in this process too. Besides what the sanitizers catch, a
// finding is a refusal that leaves a file behind, an exit status other than
// 0 and 1, a converted file that memlens does not read to a complete run,
// and a run whose report or files differ from what the oracles' reference
// model makes of what the reader read of the input: the bank its pins
// select, the registers, the RAM and colour RAM.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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
#include <string_view>
#include <vector>

#include "common/companion_run.h"
#include "common/refusal.h"
#include "convert/convert_program.h"
#include "driver/program_entry.h"
#include "fuzz/harness_files.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/reference/vic_rules.h"
#include "tests/reference/video_analysis.h"
#include "vice/vice_snapshot.h"

namespace {

namespace reference = memlens::reference;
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
    std::string output(std::string_view suffix) const { return base_ + std::string(suffix); }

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

// The machine memlens captures from the classic snapshot of `snapshot`:
// the reader's RAM, registers and colour RAM, and port A with the bank bits
// its pins give, as the converter writes them (memlens reads no other bit
// of the port).
memlens::c64_machine captured_by_memlens(const memlens::c64_snapshot& snapshot) {
    memlens::c64_machine machine;
    std::copy(snapshot.ram.begin(), snapshot.ram.end(), machine.ram.begin());
    const auto registers = std::span(snapshot.vic_registers).first(machine.vic_registers.size());
    std::copy(registers.begin(), registers.end(), machine.vic_registers.begin());
    const auto color_ram = std::span(snapshot.color_ram).first(machine.color_ram.size());
    std::copy(color_ram.begin(), color_ram.end(), machine.color_ram.begin());
    machine.cia2_registers[0] = reference::port_a_pins(snapshot.cia2_port_a, snapshot.cia2_port_a_direction);
    return machine;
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
    const memlens::c64_machine machine = captured_by_memlens(*snapshot);
    const reference::video_analysis video = reference::analyse_video(machine);
    const std::string report = reference::processing_report(video.report);
    const std::size_t report_at = console.find("processing...\n");
    if (report_at == std::string::npos || console.compare(report_at, report.size(), report) != 0) {
        finding("memlens reports another video state than the reader read");
    }
    const reference::expected_file picture = reference::image_file(machine, video);
    if (file_content(space.output(reference::row_of(picture.form).suffix)) != picture.content) {
        finding("memlens writes another picture than the reader read");
    }
    const reference::expected_file sprites = reference::sprite_set_file(machine, video);
    if (file_content(space.output(reference::row_of(sprites.form).suffix)) != sprites.content) {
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
