// Standard streams in memory, for running the filter inside a test or a fuzz harness.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "streams.hpp"

namespace listing::testing {

// Thrown by memory_streams::exit: how the run ended.
struct run_ended {
    int status;
};

// Input from a string, delivered at most `chunk` bytes per read; output and error
// collected in strings. A test may replace the write of either stream to inject faults.
// With `threads`, a run that needs a second input block makes its writes (and calls
// write_output) on a writer thread, as the program does; reads stay on the calling
// thread, and the run ends there.
class memory_streams final : public streams {
public:
    explicit memory_streams(std::string input, std::size_t chunk = 65536,
                            bool input_is_device = false, bool output_is_device = false,
                            bool threads = false)
        : input_(std::move(input)),
          chunk_(chunk),
          devices_{input_is_device, output_is_device},
          threads_(threads)
    {
    }

    std::string out;  // bytes written to standard output
    std::string err;  // bytes written to standard error
    // When set, called for writes to standard output in place of collecting them.
    std::function<long(const char*, std::size_t)> write_output;

    // Makes standard output take at most `limit` bytes per write and fail once it holds
    // `fail_at` bytes, with errno `error` (0: the write takes nothing).
    void fail_output(std::size_t fail_at, int error, std::size_t limit = SIZE_MAX)
    {
        write_output = [this, fail_at, error, limit](const char* data, std::size_t size) -> long {
            if (out.size() >= fail_at) {
                errno = error;
                return error == 0 ? 0 : -1;
            }
            const std::size_t n = std::min({size, limit, fail_at - out.size()});
            out.append(data, n);
            return static_cast<long>(n);
        };
    }

    long read_input(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, chunk_, input_.size() - at_});
        input_.copy(buffer, n, at_);
        at_ += n;
        return static_cast<long>(n);
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        if (fd == 1 && write_output)
            return write_output(data, size);
        (fd == 1 ? out : err).append(data, size);
        return static_cast<long>(size);
    }

    bool is_character_device(int fd) override { return fd == 0 ? devices_[0] : devices_[1]; }

    [[noreturn]] void exit(int status) override { throw run_ended{status}; }

    bool may_use_threads() override { return threads_; }

    // Bytes of the input not yet read.
    std::size_t unread() const { return input_.size() - at_; }

private:
    std::string input_;
    std::size_t at_ = 0;
    std::size_t chunk_;
    bool devices_[2];
    bool threads_;
};

// Runs f, which must end the run through the streams, and returns the status.
template <typename F>
int status_of(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const run_ended& end) {
        return end.status;
    }
    return -1;
}

}  // namespace listing::testing
