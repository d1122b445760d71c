#include "rip/page/testing/browser_check.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "rip/page/link_path.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace memlens::testing {

namespace {

constexpr auto browser_time_limit = std::chrono::seconds(60);
constexpr std::string_view result_start = "<pre id=\"memlens-result\">";

// The wrapper's script: after the frame has loaded (the window's load event
// waits for it and its eager pictures), it has the lazy pictures loaded too
// (a reader who scrolls sees them all) and waits for them, then looks at
// every picture, link and anchor of the framed page and writes one line
// each of what failed into the result element, which --dump-dom prints. A reference that leaves the file
// system is reported, never followed. Texts are percent-encoded, so a
// line never holds a character that the DOM dump would escape.
// --allow-file-access-from-files makes the file URLs one origin, so the
// script may read the frame's document and the links' targets.
constexpr std::string_view wrapper_script = R"(
function inspect() {
  var lines = ['begin'];
  try {
    var page = document.getElementById('page').contentDocument;
    if (page === null || page.body === null) {
      throw new Error('the page did not open');
    }
    var references = page.querySelectorAll('[src], [href]');
    for (var k = 0; k < references.length; ++k) {
      var given = references[k].getAttribute('src') || references[k].getAttribute('href');
      var protocol = new URL(given, page.baseURI).protocol;
      if (protocol !== 'file:' && protocol !== 'data:') {
        lines.push('outside ' + encodeURIComponent(given));
      }
    }
    lines.push('scripts ' + page.scripts.length);
    var pictures = page.images;
    lines.push('pictures ' + pictures.length);
    for (var i = 0; i < pictures.length; ++i) {
      if (!(pictures[i].complete && pictures[i].naturalWidth > 0)) {
        lines.push('broken-picture ' + encodeURIComponent(pictures[i].getAttribute('src')));
      }
    }
    var links = page.querySelectorAll('a[href]');
    var read = {};
    lines.push('links ' + links.length);
    for (var j = 0; j < links.length; ++j) {
      if (new URL(links[j].href).protocol !== 'file:') {
        continue;
      }
      var given_link = links[j].getAttribute('href');
      if (given_link.charAt(0) === '#') {
        // An anchor of the page itself: an element must have that id.
        if (page.getElementById(decodeURIComponent(given_link.substring(1))) === null) {
          lines.push('broken-link ' + encodeURIComponent(given_link));
        }
        continue;
      }
      // A file is read once, however many links lead to it.
      var target = links[j].href;
      if (!(target in read)) {
        var request = new XMLHttpRequest();
        try {
          request.open('GET', target, false);
          request.send();
          read[target] = true;
        } catch (error) {
          read[target] = false;
        }
      }
      if (!read[target]) {
        lines.push('broken-link ' + encodeURIComponent(links[j].getAttribute('href')));
      }
    }
  } catch (error) {
    lines.push('fault ' + encodeURIComponent(String(error)));
  }
  lines.push('end');
  document.getElementById('memlens-result').textContent = lines.join('\n');
}

window.addEventListener('load', function () {
  var page = document.getElementById('page').contentDocument;
  if (page === null || page.body === null) {
    inspect();
    return;
  }
  var pictures = page.images;
  for (var i = 0; i < pictures.length; ++i) {
    pictures[i].loading = 'eager';
  }
  var waited = 0;
  (function wait() {
    var pending = 0;
    for (var i = 0; i < pictures.length; ++i) {
      if (!pictures[i].complete) {
        ++pending;
      }
    }
    if (pending === 0 || waited >= 4000) {
      inspect();
    } else {
      waited += 20;
      setTimeout(wait, 20);
    }
  })();
});
)";

std::string file_url(const std::filesystem::path& absolute_path) {
    return "file://" + link_path(absolute_path.string());
}

// The browser without a window, a profile of its own in `base`, nothing
// fetched from outside, and virtual time enough for the page's pictures.
std::vector<std::string> headless_arguments(const std::string& chromium, const std::filesystem::path& base) {
    std::vector<std::string> arguments = {chromium,
                                          "--headless",
                                          "--disable-gpu",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--disable-crash-reporter",
                                          "--user-data-dir=" + (base / "profile").string(),
                                          "--virtual-time-budget=5000"};
    // Chromium's sandbox refuses to start as root; an ordinary user keeps it.
    if (::geteuid() == 0) {
        arguments.push_back("--no-sandbox");
    }
    return arguments;
}

std::string wrapper_page(const std::string& page_url) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>browser check</title></head><body>\n"
           "<iframe id=\"page\" width=\"1200\" height=\"900\" src=\"" +
           page_url + "\"></iframe>\n" + std::string(result_start) + "pending</pre>\n<script>" +
           std::string(wrapper_script) + "</script>\n</body></html>\n";
}

int hex_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct browser_end {
    bool has_finished = false;
    int status = 0;
};

// Runs the browser in a process group of its own, so that it and every
// process it starts can be ended together: at the end of a normal run
// (nothing of it may outlive the check and hold the temporary folder) and
// when it runs too long.
browser_end run_browser(const std::vector<std::string>& arguments, const std::filesystem::path& output,
                        const std::filesystem::path& errors, const std::filesystem::path& home) {
    std::vector<std::string> environment;
    for (char** each = environ; *each != nullptr; ++each) {
        const std::string_view entry(*each);
        if (entry.starts_with("HOME=") == false && entry.starts_with("XDG_CONFIG_HOME=") == false &&
            entry.starts_with("XDG_CACHE_HOME=") == false) {
            environment.emplace_back(entry);
        }
    }
    // The browser keeps its caches and settings in the temporary folder too,
    // not in the home of whoever runs the tests.
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    environment.push_back("XDG_CACHE_HOME=" + (home / "cache").string());

    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t browser = 0;
    const int spawned = ::posix_spawnp(&browser, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {};
    }

    // Waited for without reaping (WNOWAIT): while the leader is a zombie its
    // number cannot be given to another process, so the group signalled
    // below is still the browser's.
    const auto deadline = std::chrono::steady_clock::now() + browser_time_limit;
    bool has_finished = false;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(browser), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
            has_finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-browser, SIGKILL);
    int status = 0;
    while (::waitpid(browser, &status, 0) < 0 && errno == EINTR) {}
    return {.has_finished = has_finished, .status = status};
}

void read_result(std::string_view dumped, browser_report& report) {
    const std::size_t start = dumped.find(result_start);
    if (start == std::string_view::npos) {
        report.run_faults.push_back("the dumped page holds no result");
        return;
    }
    const std::size_t text_start = start + result_start.size();
    const std::size_t end = dumped.find("</pre>", text_start);
    std::istringstream lines(std::string(dumped.substr(text_start, end - text_start)));
    std::string line;
    bool has_begun = false;
    bool has_ended = false;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : percent_decoded(line.substr(space + 1));
        if (word == "begin") {
            has_begun = true;
        } else if (word == "end") {
            has_ended = true;
        } else if (word == "pictures") {
            report.picture_count = std::stoul(value);
        } else if (word == "scripts") {
            report.script_count = std::stoul(value);
        } else if (word == "outside") {
            report.outside_references.push_back(value);
        } else if (word == "links") {
            report.link_count = std::stoul(value);
        } else if (word == "broken-picture") {
            report.broken_pictures.push_back(value);
        } else if (word == "broken-link") {
            report.broken_links.push_back(value);
        } else {
            report.run_faults.push_back("the check says: " + line);
        }
    }
    if (has_begun == false || has_ended == false) {
        report.run_faults.push_back("the check's script did not run to its end");
    }
}

// Chromium writes the page's console messages to its log as
// "[...:INFO:CONSOLE:12] "text", source: URL (12)", the number being the
// line; older releases wrote "CONSOLE(12)". A resource that failed to load
// is logged as "Failed to load resource" where the release logs it at all.
void read_console(const std::string& log, browser_report& report) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(":CONSOLE") != std::string::npos || line.find("Failed to load resource") != std::string::npos) {
            report.console_messages.push_back(line);
        }
    }
}

}  // namespace

std::string chromium_executable() {
    const char* chosen = std::getenv("MEMLENS_CHROMIUM");
    if (chosen != nullptr && chosen[0] != '\0') {
        return chosen;
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/chromium";
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_directory(candidate) == false) {
            return candidate;
        }
    }
    return "";
}

bool browser_report::is_clean() const {
    return broken_pictures.empty() && broken_links.empty() && outside_references.empty() && console_messages.empty() &&
           run_faults.empty();
}

std::string described(const browser_report& report) {
    std::string text = std::to_string(report.picture_count) + " pictures, " + std::to_string(report.link_count) +
                       " links, " + std::to_string(report.script_count) + " scripts\n";
    for (const std::string& each : report.broken_pictures) {
        text += "picture did not load: " + each + "\n";
    }
    for (const std::string& each : report.broken_links) {
        text += "link leads nowhere: " + each + "\n";
    }
    for (const std::string& each : report.outside_references) {
        text += "reference outside the file system: " + each + "\n";
    }
    for (const std::string& each : report.console_messages) {
        text += "console: " + each + "\n";
    }
    for (const std::string& each : report.run_faults) {
        text += "run fault: " + each + "\n";
    }
    return text;
}

browser_report check_page_in_browser(const std::string& chromium, const std::string& page_path) {
    browser_report report;
    std::error_code error;
    const std::filesystem::path page = std::filesystem::canonical(page_path, error);
    if (error) {
        report.run_faults.push_back("no page " + page_path + ": " + error.message());
        return report;
    }
    const scoped_temp_dir folder;
    const std::filesystem::path base = folder.path();
    const std::filesystem::path wrapper = base / "wrapper.html";
    std::ofstream(wrapper, std::ios::binary) << wrapper_page(file_url(page));
    std::filesystem::create_directory(base / "home");

    std::vector<std::string> arguments = headless_arguments(chromium, base);
    arguments.insert(arguments.end(), {"--disable-quic", "--allow-file-access-from-files", "--enable-logging=stderr",
                                       "--v=0", "--dump-dom", file_url(wrapper)});

    const browser_end end = run_browser(arguments, base / "dump.html", base / "log.txt", base / "home");
    const std::string log = file_text(base / "log.txt");
    if (end.has_finished == false) {
        report.run_faults.push_back(chromium + " could not be started or did not finish within a minute");
    } else if (WIFEXITED(end.status) == false || WEXITSTATUS(end.status) != 0) {
        report.run_faults.push_back(chromium + " failed (wait status " + std::to_string(end.status) +
                                    "): " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
    } else {
        read_result(file_text(base / "dump.html"), report);
    }
    read_console(log, report);
    return report;
}

std::vector<std::string> take_screenshot(const std::string& chromium, const std::string& page_path,
                                         const std::string& screenshot_path, std::size_t width, std::size_t height) {
    std::error_code error;
    const std::filesystem::path page = std::filesystem::canonical(page_path, error);
    if (error) {
        return {"no page " + page_path + ": " + error.message()};
    }
    const std::filesystem::path target = std::filesystem::absolute(screenshot_path);
    std::filesystem::remove(target, error);
    const scoped_temp_dir folder;
    const std::filesystem::path base = folder.path();
    std::filesystem::create_directory(base / "home");
    std::vector<std::string> arguments = headless_arguments(chromium, base);
    arguments.insert(arguments.end(),
                     {"--hide-scrollbars", "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                      "--screenshot=" + target.string(), file_url(page)});
    const browser_end end = run_browser(arguments, base / "out.txt", base / "log.txt", base / "home");
    if (end.has_finished == false) {
        return {chromium + " could not be started or did not finish within a minute"};
    }
    if (std::filesystem::exists(target) == false) {
        const std::string log = file_text(base / "log.txt");
        return {chromium + " wrote no screenshot: " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0)};
    }
    return {};
}

void browser_test::SetUp() {
    chromium_ = chromium_executable();
    if (chromium_.empty() == false) {
        return;
    }
    if (std::getenv("CI") != nullptr) {
        FAIL() << "no chromium on PATH (nor MEMLENS_CHROMIUM) on a CI machine: .ci/run installs Debian's chromium";
    }
    GTEST_SKIP() << "no chromium on PATH (nor MEMLENS_CHROMIUM): the page is not checked in a browser";
}

}  // namespace memlens::testing
