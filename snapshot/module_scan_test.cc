// The module scan inside the process, over the rows of
// tests/support/module_scan_cases.h: which bytes each record leaves in the
// machine state, and where the scan goes after each record. The console
// lines of the same rows are compared end to end in
// tests/e2e/module_scan_test.cc.
#include "snapshot/module_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/input_file.h"
#include "snapshot/machine_state.h"
#include "tests/support/files.h"
#include "tests/support/module_scan_cases.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

// Sends the program's console to a file for as long as it lives, so that
// the lines a scan prints stay out of the test's own output.
class console_to_file {
public:
    explicit console_to_file(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        EXPECT_GE(fd_, 0) << "cannot create " << path;
        the_console().attach(fd_);
    }
    ~console_to_file() {
        the_console().write_out_final();
        the_console().attach(1);
        ::close(fd_);
    }
    console_to_file(const console_to_file&) = delete;
    console_to_file& operator=(const console_to_file&) = delete;

private:
    int fd_;
};

// More records than any row holds: a scan that gets this far does not move
// forward.
constexpr std::size_t record_limit = 1000;

// The scan loop of the run sequence over `content`, which holds module
// records from its first byte on. Gives the file position after each call
// of read_module.
std::vector<std::uint64_t> scan(std::span<const std::uint8_t> content, machine_state& machine) {
    const testing::scoped_temp_dir dir;
    testing::put_file(dir.file("in.vsf"), content);
    std::vector<std::uint64_t> positions;
    const console_to_file console(dir.file("console"));
    input_file file(dir.file("in.vsf"));
    while (file.is_at_end() == false) {
        if (positions.size() == record_limit) {
            ADD_FAILURE() << "the scan does not come to an end";
            break;
        }
        const scan_step step = read_module(file, machine);
        positions.push_back(file.current_position());
        if (step == scan_step::last_record) {
            break;
        }
    }
    file.close();
    return positions;
}

std::unique_ptr<machine_state> machine_filled_with(std::uint8_t fill) {
    auto machine = std::make_unique<machine_state>();
    machine->ram.fill(fill);
    machine->vic_registers.fill(fill);
    machine->cia2_registers.fill(fill);
    machine->color_ram.fill(fill);
    return machine;
}

// Whether `field` begins with `prefix` and holds `rest` in every element
// behind it; names the first element that differs.
::testing::AssertionResult holds(std::span<const std::uint8_t> field, std::span<const std::uint8_t> prefix,
                                 std::uint8_t rest) {
    if (prefix.size() > field.size()) {
        return ::testing::AssertionFailure()
               << "expected prefix of " << prefix.size() << " bytes is longer than the field";
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned expected = i < prefix.size() ? prefix[i] : rest;
        if (field[i] != expected) {
            return ::testing::AssertionFailure() << "element " << i << " is " << unsigned{field[i]} << ", expected "
                                                 << expected << " (prefix of " << prefix.size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every row starts from a machine whose every element is one fill, so that
// an element a capture must leave alone shows when it is written. Two fills,
// as a delivered byte may happen to equal one of them.
constexpr std::uint8_t fills[] = {0x5a, 0xa5};

TEST(ModuleScan, EachRecordCapturesWhatTheFileDeliversAndLeavesThePositionAtTheNextRecord) {
    for (const testing::module_scan_case& row : testing::module_scan_cases()) {
        for (const std::uint8_t fill : fills) {
            SCOPED_TRACE(row.name + ", fill " + std::to_string(fill));
            const auto machine = machine_filled_with(fill);
            EXPECT_EQ(scan(row.records, *machine), row.positions);
            EXPECT_TRUE(holds(machine->ram, row.ram, fill));
            EXPECT_TRUE(holds(machine->vic_registers, row.vic_registers, fill));
            EXPECT_TRUE(holds(machine->cia2_registers, row.cia2_registers, fill));
            EXPECT_TRUE(holds(machine->color_ram, row.color_ram, fill));
        }
    }
}

}  // namespace
}  // namespace memlens
