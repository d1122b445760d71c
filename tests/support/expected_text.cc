/*
 * Supplies the expected console lines for opening and reading a snapshot. The module lines are
 * plain literals, so they have to change together with the records that the tests build.
 */
#include "tests/support/expected_text.h"

#include "tests/reference/console_text.h"

namespace memlens::testing {

std::string opening_line(const std::string& input_name) {
    return reference::snapshot_opening(input_name) + " done.\n";
}

std::string header_line(bool has_version_block) {
    return std::string(
               "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"C64\" (ok), "
               "vice version ") +
           (has_version_block ? "given" : "not given") + ", done.\n";
}

std::string machine_reading_lines() {
    // The byte counts include the 22 bytes of a record's header: MAINCPU with a payload of 47
    // bytes shows as 69.
    return " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n"
           " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n"
           " reading module \"CIA2\" (v2.2) 67bytes -> reading...(15b) done.\n"
           " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(48b)(1000b) done.\n"
           " reading module \"KEYBOARD\" (v1.1) 118bytes -> skipping\n"
           "reading done.\n"
           "\n";
}

}  // namespace memlens::testing
