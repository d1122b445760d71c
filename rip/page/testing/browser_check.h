// Opens an HTML page in a real browser, headless Chromium, and reports what
// a reader would see go wrong: pictures that did not load, links that lead
// nowhere and whatever the page logged to the browser's console.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace memlens::testing {

// The Chromium to run: $MEMLENS_CHROMIUM when it is set and not empty
// (used as given), else `chromium` found on PATH; empty when there is none.
std::string chromium_executable();

struct browser_report {
    // The img elements of the page, and the src attribute of each one that
    // did not load (missing, unreadable or not a picture the browser can
    // decode), in page order.
    std::size_t picture_count = 0;
    std::vector<std::string> broken_pictures;
    // The a elements with an href, and the href of each one whose file
    // cannot be read.
    std::size_t link_count = 0;
    std::vector<std::string> broken_links;
    // Every src or href that leads off the file system (http:, https:; a
    // page of the project's has none): reported, not followed. data: URLs
    // count as the page's own.
    std::vector<std::string> outside_references;
    // The script elements of the page (counted, not a fault: the check's
    // own tests use a script to log).
    std::size_t script_count = 0;
    // Every message that the browser logged to the console while it showed
    // the page (errors, warnings and plain logs alike: a page without
    // scripts logs nothing when all is well).
    std::vector<std::string> console_messages;
    // Why the check itself did not come to its end: the browser could not
    // be started, ran longer than a minute, failed, or did not show the page.
    std::vector<std::string> run_faults;

    // Nothing of the above went wrong.
    bool is_clean() const;
};

// The report as lines, for a failed assertion's message.
std::string described(const browser_report& report);

// Shows `page_path`, an HTML file, in headless `chromium` with a fresh
// profile in a temporary folder, which is removed again, as are all the
// browser's processes. The page is shown inside a frame of a wrapper page
// of the check's own (in the temporary folder, so the page's folder stays
// as it was), whose script inspects the page once it has loaded: the page
// itself needs no script. Takes about a second; a browser that has not
// finished after 60 s is ended and reported as a run fault.
browser_report check_page_in_browser(const std::string& chromium, const std::string& page_path);

// Shows `page_path` in headless `chromium` in a window `width` pixels wide
// and `height` high and writes what the window shows as the PNG file
// `screenshot_path`, for a person to look at; a fresh profile as above.
// Returns the faults, as run_faults; none when the file was written.
std::vector<std::string> take_screenshot(const std::string& chromium, const std::string& page_path,
                                         const std::string& screenshot_path, std::size_t width, std::size_t height);

// A test that needs the browser. SetUp finds it; without one the test is
// skipped, except where the environment variable CI is set: a machine that
// runs the project's CI must have it (.ci/run installs it), so there its
// absence fails the test.
class browser_test : public ::testing::Test {
protected:
    void SetUp() override;
    const std::string& chromium() const { return chromium_; }

private:
    std::string chromium_;
};

}  // namespace memlens::testing
