// The fuzz target: each input is a snapshot file, and the whole program runs
// on it in this process, header check to sprite writer. Besides the crashes,
// leaks and undefined behaviour that the sanitizers catch, every run must end
// the way a run on arbitrary bytes can end, and leave exactly the files that
// such an end leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "driver/program_entry.h"

namespace {

// What arbitrary bytes can make the program end with on a file system that
// takes every write: a complete run, a rejected header, or a header that the
// file ends in (error 100). Every other error number needs a failing system.
constexpr int exit_complete = 0;
constexpr int exit_rejected = 1;
constexpr int exit_header_cut = 100;

struct output_kind {
    const char* suffix;
    // The file begins with this load address, low byte first.
    std::uint16_t load_address;
    // The lengths the file may have; 0 marks an unused entry.
    std::array<off_t, 2> lengths;
};

// The image writers: exactly one of them runs in a complete run.
constexpr std::array<output_kind, 3> image_kinds = {{
    {"-koala.kla", 0x6000, {10003, 0}},
    {"-hires.hir", 0x6000, {9003, 0}},
    {"-petscii.bin", 0x3000, {4051, 2003}},
}};
constexpr output_kind sprite_kind = {"-spriteset.spr", 0x2000, {514, 0}};
// Each sprite record is 63 bytes of RAM and a filler byte 0.
constexpr std::size_t sprite_record_size = 64;
constexpr std::size_t sprite_count = 8;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_fuzz finding: %s\n", what);
    __builtin_trap();
}

// The harness itself cannot go on; not a fault of the program under test.
[[noreturn]] void harness_failure(const char* what, const std::string& path) {
    std::fprintf(stderr, "memlens_fuzz: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::abort();
}

// A private directory on a memory file system where possible, so that the
// many small files of a long run cost no disk writes.
std::string private_directory() {
    std::string parent = "/dev/shm";
    if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        const char* tmpdir = std::getenv("TMPDIR");
        parent = (tmpdir != nullptr && tmpdir[0] != '\0') ? tmpdir : "/tmp";
    }
    std::string pattern = parent + "/memlens-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        harness_failure("cannot create a directory from", pattern);
    }
    return pattern;
}

class workspace {
public:
    workspace()
        : directory_(private_directory()),
          snapshot_name_(directory_ + "/in.vsf"),
          output_base_name_(directory_ + "/out") {
        console_fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (console_fd_ < 0) {
            harness_failure("cannot open", "/dev/null");
        }
    }

    void put_snapshot(std::span<const std::uint8_t> content) const {
        const int fd = ::open(snapshot_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            harness_failure("cannot create", snapshot_name_);
        }
        while (content.empty() == false) {
            const ssize_t written = ::write(fd, content.data(), content.size());
            if (written <= 0) {
                harness_failure("cannot write", snapshot_name_);
            }
            content = content.subspan(static_cast<std::size_t>(written));
        }
        ::close(fd);
    }

    int run_memlens() const {
        const std::array<const char*, 4> argv = {"memlens", snapshot_name_.c_str(),
                                                 output_base_name_.c_str(), nullptr};
        return memlens::run_program(3, argv.data(), console_fd_);
    }

    std::string output_name(const output_kind& kind) const { return output_base_name_ + kind.suffix; }

    // Removes what a run left, so that each run starts without output files.
    void remove_outputs() const {
        for (const output_kind& kind : image_kinds) {
            ::unlink(output_name(kind).c_str());
        }
        ::unlink(output_name(sprite_kind).c_str());
    }

    ~workspace() {
        remove_outputs();
        ::unlink(snapshot_name_.c_str());
        ::rmdir(directory_.c_str());
    }

    workspace(const workspace&) = delete;
    workspace& operator=(const workspace&) = delete;

private:
    std::string directory_;
    std::string snapshot_name_;
    std::string output_base_name_;
    int console_fd_ = -1;
};

// Reads up to the first `length` bytes of an output file; false when the
// file is not there.
bool read_start(const std::string& name, std::span<std::uint8_t> into, off_t& length) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        harness_failure("cannot examine", name);
    }
    length = status.st_size;
    const ssize_t got = ::pread(fd, into.data(), into.size(), 0);
    ::close(fd);
    if (got < 0) {
        harness_failure("cannot read", name);
    }
    return true;
}

bool has_length(const output_kind& kind, off_t length) {
    for (const off_t allowed : kind.lengths) {
        if (allowed != 0 && allowed == length) {
            return true;
        }
    }
    return false;
}

bool has_load_address(const output_kind& kind, std::span<const std::uint8_t> start) {
    return start[0] == (kind.load_address & 0xff) && start[1] == (kind.load_address >> 8);
}

void check_complete_run(const workspace& space) {
    int images_found = 0;
    for (const output_kind& kind : image_kinds) {
        std::array<std::uint8_t, 2> start{};
        off_t length = 0;
        if (read_start(space.output_name(kind), start, length) == false) {
            continue;
        }
        images_found += 1;
        if (has_length(kind, length) == false) {
            finding("an image file whose length is none that its writer gives");
        }
        if (has_load_address(kind, start) == false) {
            finding("an image file with the wrong load address");
        }
    }
    if (images_found != 1) {
        finding("a complete run that did not leave exactly one image file");
    }

    std::array<std::uint8_t, 2 + sprite_count * sprite_record_size> sprites{};
    off_t length = 0;
    if (read_start(space.output_name(sprite_kind), sprites, length) == false) {
        finding("a complete run without a sprite set file");
    }
    if (has_length(sprite_kind, length) == false) {
        finding("a sprite set file of the wrong length");
    }
    if (has_load_address(sprite_kind, sprites) == false) {
        finding("a sprite set file with the wrong load address");
    }
    for (std::size_t n = 1; n <= sprite_count; ++n) {
        if (sprites[1 + n * sprite_record_size] != 0) {
            finding("a sprite record whose filler byte is not 0");
        }
    }
}

void check_no_outputs(const workspace& space) {
    for (const output_kind& kind : image_kinds) {
        if (::access(space.output_name(kind).c_str(), F_OK) == 0) {
            finding("an image file after a run that ended in the header");
        }
    }
    if (::access(space.output_name(sprite_kind).c_str(), F_OK) == 0) {
        finding("a sprite set file after a run that ended in the header");
    }
}

const workspace& the_workspace() {
    // Built on first use and removed at the normal end of the fuzzing run.
    static const workspace space;
    return space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const workspace& space = the_workspace();
    space.put_snapshot(std::span(data, size));
    const int status = space.run_memlens();
    if (status == exit_complete) {
        check_complete_run(space);
    } else if (status == exit_rejected || status == exit_header_cut) {
        check_no_outputs(space);
    } else {
        finding("an exit status that arbitrary snapshot bytes cannot give");
    }
    space.remove_outputs();
    return 0;
}
