#include "machine/testing/ram_bus.h"

#include <iomanip>

namespace memlens {

std::ostream& operator<<(std::ostream& out, const bus_access& access) {
    const std::ios_base::fmtflags flags = out.flags();
    out << (access.is_write ? "w $" : "r $") << std::hex << std::setfill('0') << std::setw(4) << access.address
        << " = $" << std::setw(2) << unsigned{access.value};
    out.flags(flags);
    return out;
}

std::ostream& operator<<(std::ostream& out, const cpu_registers& registers) {
    const std::ios_base::fmtflags flags = out.flags();
    out << std::hex << std::setfill('0') << "A=$" << std::setw(2) << unsigned{registers.a} << " X=$" << std::setw(2)
        << unsigned{registers.x} << " Y=$" << std::setw(2) << unsigned{registers.y} << " S=$" << std::setw(2)
        << unsigned{registers.sp} << " PC=$" << std::setw(4) << registers.pc << " P=$" << std::setw(2)
        << unsigned{registers.p};
    out.flags(flags);
    return out;
}

std::uint8_t ram_bus::read(std::uint16_t address) {
    const std::uint8_t value = memory[address];
    accesses.push_back(read_of(address, value));
    after_access();
    return value;
}

void ram_bus::write(std::uint16_t address, std::uint8_t value) {
    memory[address] = value;
    accesses.push_back(write_of(address, value));
    after_access();
}

void ram_bus::load(std::uint16_t address, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        memory[address] = byte;
        ++address;
    }
}

void ram_bus::after_access() {
    if (on_access) {
        on_access(accesses.size() - 1);
    }
}

}  // namespace memlens
