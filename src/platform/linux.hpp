// The Linux form of the standard streams, for the program and for the tests of its
// writer thread.
// SPDX-License-Identifier: MIT
#pragma once

#include "posix_streams.hpp"

namespace platform {

// The POSIX streams with the write system call issued directly, and the writes of a run
// on a second thread when the process may run on two CPUs.
class linux_streams final : public posix_streams {
public:
    // threads: whether a run may use a second thread at all.
    explicit linux_streams(bool threads) : threads_(threads) {}

    long write(int fd, const char* data, std::size_t size) override;
    // True when allowed and at least two CPUs may run the process.
    bool may_use_threads() override;
    // Gives the calling thread a descriptor table of its own without standard output.
    void writer_started() override;

private:
    bool threads_;
};

}  // namespace platform
