#include "png/testing/run_png.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/child_launcher.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {

namespace {

// Sets an environment variable for the lifetime of the object; the child
// inherits the process's environment as it stands at the fork.
class scoped_variable {
public:
    scoped_variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) {
            old_ = old;
        }
        if (value.has_value()) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~scoped_variable() {
        if (old_.has_value()) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    scoped_variable(const scoped_variable&) = delete;
    scoped_variable& operator=(const scoped_variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string file_text(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::string png_executable() {
    return MEMLENS_PNG_EXECUTABLE;
}

png_run run_png(const png_run_options& options) {
    // The streams go to files of a directory of their own, so that the
    // directories a test looks into hold only what the program left.
    const scoped_temp_dir streams;
    const int output_fd = ::open(streams.file("stdout").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int error_fd = ::open(streams.file("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (output_fd < 0 || error_fd < 0) {
        throw std::runtime_error("cannot create the stream files");
    }
    child_end end;
    {
        const scoped_variable home("HOME", options.home);
        const scoped_variable xdg("XDG_DATA_HOME", options.xdg_data_home);
        child_setup setup;
        setup.executable = png_executable();
        setup.arguments = options.arguments;
        setup.output_fd = output_fd;
        setup.error_fd = error_fd;
        setup.drop_privileges = options.drop_privileges;
        end = wait_for_child(launch_child(setup));
    }
    ::close(output_fd);
    ::close(error_fd);
    png_run run;
    run.exit_status = end.exit_status;
    run.output = file_text(streams.file("stdout"));
    run.errors = file_text(streams.file("stderr"));
    return run;
}

png_run run_png(const std::vector<std::string>& arguments) {
    png_run_options options;
    options.arguments = arguments;
    return run_png(options);
}

}  // namespace memlens::testing
