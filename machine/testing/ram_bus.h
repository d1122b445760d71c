// A cpu_bus for the CPU's tests: 64 KiB of RAM that logs every access, and
// a hook called within each access, where a test drives the interrupt
// lines as a chip would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "machine/cpu_6510.h"
#include "machine/cpu_bus.h"

namespace memlens {

struct bus_access {
    std::uint16_t address = 0;
    bool is_write = false;
    std::uint8_t value = 0;

    friend bool operator==(const bus_access&, const bus_access&) = default;
};

// Shown as "r $1234 = $56" or "w $1234 = $56" in a failed expectation.
std::ostream& operator<<(std::ostream& out, const bus_access& access);

// Shown as "A=$00 X=$00 Y=$00 S=$fd PC=$0200 P=$24".
std::ostream& operator<<(std::ostream& out, const cpu_registers& registers);

inline bus_access read_of(std::uint16_t address, std::uint8_t value) {
    return {.address = address, .is_write = false, .value = value};
}

inline bus_access write_of(std::uint16_t address, std::uint8_t value) {
    return {.address = address, .is_write = true, .value = value};
}

class ram_bus : public cpu_bus {
public:
    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;

    // Puts bytes into RAM from address on, without logging them.
    void load(std::uint16_t address, std::initializer_list<std::uint8_t> bytes);

    std::array<std::uint8_t, 0x10000> memory{};
    std::vector<bus_access> accesses;
    // Called after each access is logged, with its number counted from 0.
    std::function<void(std::size_t access_number)> on_access;

private:
    void after_access();
};

}  // namespace memlens
