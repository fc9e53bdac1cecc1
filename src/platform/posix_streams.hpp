// The standard streams through the calls that every POSIX system has.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include "streams.hpp"

namespace platform {

// Descriptors 0, 1 and 2 through read(2), write(2) and fstat(2); the end through
// _exit(2). A run that ends with a failure or the stop before its input has ended
// leaves typed input unread; at a terminal that is dropped first, so that the shell
// does not take it as commands.
class posix_streams : public listing::streams {
public:
    long read_input(char* buffer, std::size_t size) override;
    long write(int fd, const char* data, std::size_t size) override;
    bool is_character_device(int fd) override;
    // Sleeps in poll(2) until the descriptor is ready, has hung up or is in error; the
    // read or write that follows then answers for it.
    bool wait_until_ready(int fd) override;
    [[noreturn]] void exit(int status) override;

private:
    // Set when a read has met the end of input. A writer thread may read it when it
    // ends the run.
    std::atomic<bool> input_ended_{false};
};

// A reader that goes away loses the output but does not end the run, so a write to a
// closed pipe must fail with EPIPE instead of raising SIGPIPE; a file that may grow no
// further is a full device, so a write beyond the file-size limit must fail with EFBIG
// instead of raising SIGXFSZ. Every other signal, the console's interrupt above all,
// keeps its default action.
void ignore_write_signals();

}  // namespace platform
