#include "convert/testing/run_convert.h"

#include "tests/support/child_launcher.h"

namespace memlens::testing {

std::string convert_executable() {
    return MEMLENS_CONVERT_EXECUTABLE;
}

convert_result run_convert_program(const convert_options& options) {
    child_setup setup;
    setup.executable = convert_executable();
    setup.arguments = options.arguments;
    setup.working_directory = options.working_directory;
    setup.drop_privileges = options.drop_privileges;
    setup.file_size_limit = options.file_size_limit;
    setup.umask = options.umask;
    return run_capturing(setup);
}

convert_result run_convert_program(const std::vector<std::string>& arguments) {
    convert_options options;
    options.arguments = arguments;
    return run_convert_program(options);
}

}  // namespace memlens::testing
