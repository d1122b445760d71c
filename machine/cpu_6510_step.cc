// The 6510's step on any cpu_bus, through its virtual calls.
#include "machine/cpu_6510.h"
#include "machine/cpu_6510_cycles.h"

namespace memlens {

step_outcome cpu_6510::step(cpu_bus& bus) {
    return step_on(bus);
}

}  // namespace memlens
