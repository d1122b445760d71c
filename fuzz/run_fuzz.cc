// The fuzz target: each input is three control bytes that shape the command
// line and the files around the run, then a snapshot file. The whole
// program runs on it in this process, twice, and both runs must match what
// the harness's own reading of the bytes expects: exit status, console text
// and every output file byte for byte. Crashes, leaks and undefined
// behaviour are the sanitizers' findings; any difference is the harness's.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_input.h"
#include "fuzz/run_check.h"
#include "fuzz/run_model.h"
#include "fuzz/workspace.h"

namespace {

memlens::fuzzing::workspace& the_workspace() {
    // Made on first use and removed at the normal end of the fuzzing run.
    static memlens::fuzzing::workspace space;
    return space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fuzzing = memlens::fuzzing;
    fuzzing::workspace& space = the_workspace();
    const fuzzing::fuzz_input input = fuzzing::split_input(std::span(data, size));
    const fuzzing::laid_run laid = space.lay_out(input.shape, input.snapshot);
    const fuzzing::expected_run expected = fuzzing::predict_run(laid.setup);

    const fuzzing::observed_run first = space.run(laid);
    fuzzing::check_run(laid, expected, first, space.created_mode());
    // The second run finds the first run's files in place and replaces them.
    const fuzzing::observed_run second = space.run(laid);
    fuzzing::check_repeat(laid, first, second);

    space.clear(laid);
    return 0;
}
