#include "tests/support/input_opens.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace memlens::testing {

namespace {

std::string quoted_for_shell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

bool can_count_opens() {
    return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

bool run_logging_opens(const std::string& program, const std::vector<std::string>& arguments, const std::string& log) {
    std::string command = "strace -f -qq -e trace=open,openat,openat2,creat -o " + quoted_for_shell(log) + " " +
                          quoted_for_shell(program);
    for (const std::string& argument : arguments) {
        command += " " + quoted_for_shell(argument);
    }
    command += " >/dev/null 2>&1";
    // The program's own status is not what is counted.
    return std::system(command.c_str()) != -1;
}

std::vector<std::string> run_tracing_threads(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::string& calls, const std::string& log_prefix) {
    std::string command =
        "strace -ff -qq -y -e trace=" + calls + " -o " + quoted_for_shell(log_prefix) + " " + quoted_for_shell(program);
    for (const std::string& argument : arguments) {
        command += " " + quoted_for_shell(argument);
    }
    command += " >/dev/null 2>&1";
    std::vector<std::string> logs;
    if (std::system(command.c_str()) == -1) {
        return logs;
    }
    const std::filesystem::path prefix(log_prefix);
    for (const auto& entry : std::filesystem::directory_iterator(prefix.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix.filename().string() + ".", 0) == 0) {
            logs.push_back(entry.path().string());
        }
    }
    return logs;
}

int opens_in(const std::string& log, const std::string& path) {
    std::ifstream lines(log);
    int opens = 0;
    for (std::string line; std::getline(lines, line);) {
        opens += line.find("\"" + path + "\"") != std::string::npos ? 1 : 0;
    }
    return opens;
}

int opens_of(const std::string& path, const std::string& program, const std::vector<std::string>& arguments,
             const std::string& log) {
    return run_logging_opens(program, arguments, log) ? opens_in(log, path) : -1;
}

}  // namespace memlens::testing
