// The xyz2geo filter as a function: a listing in, the program's output, reports and status out.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace xyz2geo {

// What the program writes for a listing, and how it ends.
struct filter_result {
    std::string standard_output;  // the bytes the program writes to standard output
    std::string standard_error;   // the failure report, if any
    // 0 at the end of the listing; 666 after a triple that does not convert (the
    // error line and "Return code 666" end the output); 1 after a failure report. A
    // parent process of the program sees only the low 8 bits of a status: 666 as 154.
    int status;
};

// Runs the filter on the bytes of a listing and returns exactly what the program
// writes for them when its standard input and output are a file or a pipe: the same
// bytes, the same report, the same status.
//
// run never ends the calling process and never touches its standard streams, its
// signal handlers or errno. It saves the caller's floating-point environment, runs in
// the default one (round to nearest, no traps) and restores the caller's before it
// returns or lets an exception through, so traps enabled by the caller neither fire
// inside it nor get lost. It keeps no state between calls and shares none: several
// threads may run it at once on different listings. It runs on the calling thread.
//
// Resources: it allocates the two strings of its result, which grow by doubling, and
// the C++ runtime allocates the small exception object by which the filter's end comes
// back to run (a few allocations per run, none per record; std::bad_alloc if memory
// runs out). It uses about 70 KiB of the calling thread's stack, most of it the 64 KiB
// input buffer: a thread that runs it needs a stack of 80 KiB or more.
[[nodiscard]] filter_result run(std::string_view listing);

// The streaming form, for listings of any size in bounded memory.
//
// The input function fills buffer with up to capacity bytes of the listing and returns
// how many it stored (1 to capacity), 0 at the end of the listing, or -1 when reading
// fails (the program's report F6500 "file not open for reading or file locked"); any
// other value counts as a failed read too. It may store fewer bytes than asked at any
// time; the filter asks again.
using input_function = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity)>;

// An output function takes the bytes of one write of the program (a record with the
// control bytes in front of it, a line end, the stop message, a failure report) and
// returns 0 when it has taken them all, or an errno value for a write that failed and
// took none of them, which the filter answers as the program answers that failure of
// a write to standard output:
//   ENOSPC or EDQUOT    report F6422 "no space left on device", status 1;
//   EFBIG               the same: a file that may grow no further is a full device;
//   EACCES or EPERM     report F6421 "file read-only or locked against writing", status 1;
//   EINTR               the same bytes are offered again, as an interrupted write is
//                       repeated;
//   any other value     the bytes are lost and the run goes on (as after EPIPE).
// Only the failure of a record's text is reported: a record goes out as one write of
// its control bytes and its text, and when that write fails, the text alone is offered
// again, whose failure then counts. The failure of a line end, of the stop message or
// of the report itself is ignored, and the result of the standard error function is
// never looked at. The functions are called
// in the program's order of writes, one call per write, so a report on standard error
// comes before the line end that standard output still owes.
using output_function = std::function<int(std::string_view bytes)>;

// Runs the filter with the listing from input and the program's standard output and
// standard error going to the two output functions, and returns the status (0, 666 or
// 1, as in filter_result). The rules of a file or a pipe always hold, whatever the
// functions are connected to. Memory stays bounded however long the listing: besides
// the stack of run above, only the exception object that ends the run is allocated.
// An exception thrown by one of the functions ends the run and leaves through
// run_streaming, after the floating-point environment is restored. The other
// guarantees are those of run above.
[[nodiscard]] int run_streaming(const input_function& input,
                                const output_function& standard_output,
                                const output_function& standard_error);

// As run_streaming, reading the listing from the file descriptor input_fd with
// read(2) (interrupted reads are repeated; a failed read is report F6500). The rules
// of a file or a pipe hold even when input_fd is a terminal. The descriptor is neither
// closed nor moved back.
[[nodiscard]] int run_streaming(int input_fd, const output_function& standard_output,
                                const output_function& standard_error);

}  // namespace xyz2geo
