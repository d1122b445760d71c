// The owner that a run's temporary names carry, so that a later run can
// tell the leftovers of a run that has ended (killed, or out of
// descriptors) from the temporaries of one still at work: the process
// number and the time, in clock ticks since the system started, at which
// that process started, since a process number comes back in time.
#pragma once

#include <string>
#include <string_view>

namespace memlens {

// The start of every temporary name: ".memlens-rip-".
constexpr std::string_view temporary_prefix = ".memlens-rip-";

// The start of this process's temporary names: ".memlens-rip-PID.START-".
std::string own_temporary_prefix();

// What a temporary name says of its owner.
enum class owner_state {
    alive,
    ended,
    // Not a temporary name with an owner (an earlier version's
    // ".memlens-rip-XXXXXX", or none at all): nobody can tell, so it is
    // kept.
    unknown,
};

owner_state owner_of(std::string_view name);

}  // namespace memlens
