#include "fuzz/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/program_entry.h"
#include "fuzz/harness_files.h"

namespace memlens::fuzzing {

namespace {

// The parts of the long names: directories of 99 letters and a slash, as
// many as leave at most 200 characters for the last part.
constexpr std::size_t directory_part_length = 100;
constexpr std::size_t longest_last_part = 200;
// A last part this much longer than the layout gives is too long for any
// file system.
constexpr std::size_t too_long_extra = 256;
// A long last part of the output base name: 236 to 255 characters, so that
// with the suffixes of 10 to 14 characters the file names lie on both
// sides of the system's limit of 255.
constexpr std::size_t long_leaf_shortest = 236;
constexpr std::size_t long_leaf_spread = 20;
// Longer than any file memlens writes (the koala file, 10003 bytes).
constexpr std::size_t stale_file_size = 10100;

constexpr std::string_view missing_directory = "missing/";

std::string executable_path() {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || target[0] != '/') {
        return {};
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::vector<std::string> arguments_of(argument_form form, const std::string& input_name,
                                      const std::string& output_base_name) {
    switch (form) {
    case argument_form::none:
        return {};
    case argument_form::one:
        return {input_name};
    case argument_form::three:
        return {input_name, output_base_name, "extra"};
    case argument_form::four:
        return {input_name, output_base_name, "extra", "words"};
    case argument_form::two:
        break;
    }
    return {input_name, output_base_name};
}

std::size_t directory_depth(std::size_t length) {
    std::size_t depth = 0;
    while (length > longest_last_part) {
        length -= directory_part_length;
        depth += 1;
    }
    return depth;
}

}  // namespace

workspace::workspace()
    : directory_(private_directory("memlens-fuzz")),
      console_name_(directory_ + "/console"),
      program_path_(executable_path()) {
    console_fd_ = ::open(console_name_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (console_fd_ < 0) {
        harness_failure("cannot create", console_name_);
    }
    const long name_max = ::pathconf(directory_.c_str(), _PC_NAME_MAX);
    if (name_max > 0) {
        name_max_ = static_cast<std::size_t>(name_max);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    created_mode_ = 0666u & ~static_cast<unsigned>(mask);
}

workspace::~workspace() {
    ::close(console_fd_);
    ::unlink(console_name_.c_str());
    std::string deepest = directory_;
    std::vector<std::string> made;
    for (std::size_t depth = 0; depth < directories_made_; ++depth) {
        deepest += "/" + std::string(directory_part_length - 1, 'p');
        made.push_back(deepest);
    }
    for (auto each = made.rbegin(); each != made.rend(); ++each) {
        ::rmdir(each->c_str());
    }
    ::rmdir(directory_.c_str());
}

workspace::name_layout workspace::name_of(char letter, std::size_t length, std::optional<std::size_t> leaf_length,
                                          std::string_view inside) {
    name_layout layout;
    layout.name = directory_ + "/" + std::string(inside);
    const std::size_t depth = directory_depth(length);
    for (std::size_t level = 0; level < depth; ++level) {
        layout.name += std::string(directory_part_length - 1, 'p') + "/";
    }
    if (inside.empty()) {
        // The directories of one depth serve every name of that depth.
        std::string made = directory_;
        for (std::size_t level = 0; level < depth; ++level) {
            made += "/" + std::string(directory_part_length - 1, 'p');
            if (level >= directories_made_) {
                if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
                    harness_failure("cannot create the directory", made);
                }
                directories_made_ = level + 1;
            }
        }
    }
    layout.leaf_length = leaf_length.value_or(length - depth * directory_part_length);
    layout.name += std::string(layout.leaf_length, letter);
    return layout;
}

laid_run workspace::lay_out(const run_shape& shape, std::span<const std::uint8_t> snapshot) {
    laid_run laid;
    run_setup& setup = laid.setup;
    setup.program_path = program_path_;
    setup.snapshot = snapshot;

    const std::size_t input_length = relative_name_length(shape.input_length_code);
    std::optional<std::size_t> input_leaf;
    if (shape.is_input_leaf_too_long) {
        input_leaf = input_length - directory_depth(input_length) * directory_part_length + too_long_extra;
    }
    laid.input_name = name_of('i', input_length, input_leaf, {}).name;
    if (shape.is_input_leaf_too_long) {
        setup.input = input_kind::name_too_long;
    } else if (input_length == 0) {
        // The name is the private directory itself, with its slash.
        setup.input = input_kind::directory;
    } else if (shape.is_input_missing) {
        setup.input = input_kind::missing;
    } else {
        setup.input = input_kind::file;
        put_file(laid.input_name, snapshot, 0666);
    }

    const std::size_t output_length = relative_name_length(shape.output_length_code);
    std::optional<std::size_t> output_leaf;
    if (shape.is_output_leaf_long) {
        output_leaf = long_leaf_shortest + output_length % long_leaf_spread;
    }
    const std::string_view inside = shape.is_output_directory_missing ? missing_directory : std::string_view();
    const name_layout output = name_of('o', output_length, output_leaf, inside);
    laid.output_base_name = output.name;
    for (std::size_t i = 0; i < output_suffixes.size(); ++i) {
        laid.output_names[i] = output.name + std::string(output_suffixes[i]);
        if (shape.is_output_directory_missing) {
            setup.open_errors[i] = 2;
        } else if (output.leaf_length + output_suffixes[i].size() > name_max_) {
            setup.open_errors[i] = 3;
        }
        if (shape.has_stale_outputs && setup.open_errors[i] == 0) {
            file_bytes stale(stale_file_size, static_cast<std::uint8_t>(0xa5 ^ i));
            put_file(laid.output_names[i], stale, 0666);
            laid.before[i] = std::move(stale);
        }
    }
    setup.arguments = arguments_of(shape.arguments, laid.input_name, laid.output_base_name);
    return laid;
}

observed_run workspace::run(const laid_run& laid) {
    if (::ftruncate(console_fd_, 0) != 0 || ::lseek(console_fd_, 0, SEEK_SET) != 0) {
        harness_failure("cannot empty", console_name_);
    }
    std::vector<const char*> argv = {"memlens"};
    for (const std::string& argument : laid.setup.arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);

    observed_run observed;
    observed.exit_status = memlens::run_program(static_cast<int>(argv.size() - 1), argv.data(), console_fd_);
    unsigned console_mode = 0;
    const std::optional<file_bytes> console = file_content(console_name_, &console_mode);
    if (console.has_value() == false) {
        harness_failure("cannot find", console_name_);
    }
    observed.console.assign(console->begin(), console->end());
    for (std::size_t i = 0; i < output_suffixes.size(); ++i) {
        observed.files[i] = file_content(laid.output_names[i], &observed.modes[i]);
    }
    return observed;
}

void workspace::clear(const laid_run& laid) {
    if (laid.setup.input == input_kind::file) {
        ::unlink(laid.input_name.c_str());
    }
    for (std::size_t i = 0; i < output_suffixes.size(); ++i) {
        if (laid.setup.open_errors[i] == 0) {
            ::unlink(laid.output_names[i].c_str());
        }
    }
}

}  // namespace memlens::fuzzing
