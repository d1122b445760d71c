#include "png/testing/run_png.h"

#include <cstdlib>

#include "tests/support/child_launcher.h"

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

}  // namespace

std::string png_executable() {
    return MEMLENS_PNG_EXECUTABLE;
}

png_run run_png(const png_run_options& options) {
    const scoped_variable home("HOME", options.home);
    const scoped_variable xdg("XDG_DATA_HOME", options.xdg_data_home);
    child_setup setup;
    setup.executable = png_executable();
    setup.arguments = options.arguments;
    setup.drop_privileges = options.drop_privileges;
    return run_capturing(setup);
}

png_run run_png(const std::vector<std::string>& arguments) {
    png_run_options options;
    options.arguments = arguments;
    return run_png(options);
}

}  // namespace memlens::testing
