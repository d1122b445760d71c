// What the process needs before the program runs in it.
#pragma once

namespace memlens {

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where they
// were closed (1 read only, so that the console still fails as it would on
// a closed stream), so that no snapshot or output file can become one of
// them; and ignores SIGXFSZ, so that a write beyond the file-size limit
// fails with EFBIG and ends through the error stop instead of killing the
// process without a report.
void prepare_process();

}  // namespace memlens
