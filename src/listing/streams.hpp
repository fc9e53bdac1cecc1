// What the filter needs of the process's standard streams and its exit, behind one seam.
// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>

namespace listing {

// What the filter needs of the process: reading standard input, writing standard
// output and standard error, the kinds of the two standard handles, and ending.
// The program uses the standard streams of its platform (platform/platform.hpp); tests
// and the fuzz harness run the whole filter in memory through their own
// implementations.
class streams {
public:
    virtual ~streams() = default;

    // As read(2) on standard input: bytes read, 0 at end of input, or -1 with errno.
    virtual long read_input(char* buffer, std::size_t size) = 0;

    // As write(2) on fd 1 (standard output) or fd 2 (standard error).
    virtual long write(int fd, const char* data, std::size_t size) = 0;

    // Whether standard input or standard output (fd 0 or 1) is a character device:
    // a terminal or another device such as the null device.
    virtual bool is_character_device(int fd) = 0;

    // Sleeps until fd can be read (0) or written (1, 2) after a read or write of it has
    // answered EAGAIN or EWOULDBLOCK: a descriptor in non-blocking mode, whose flags
    // belong to whoever opened it and are left as found. False where the streams have
    // no such wait; the failure then stands.
    virtual bool wait_until_ready(int /*fd*/) { return false; }

    // Ends the process with the status; it never returns. A harness may throw instead.
    [[noreturn]] virtual void exit(int status) = 0;

    // Whether a run may hand its writes to a second thread, which then makes every
    // write and the exit, while the calling thread reads and converts. Asked once, when
    // a run needs its second input block. A streams class that answers true must take
    // reads and writes from two threads at once.
    virtual bool may_use_threads() { return false; }

    // Called on the calling thread once the writer thread has started; from then on the
    // calling thread only reads.
    virtual void writer_started() {}
};

// Whether a failed read or write would have had to block: the errno of a descriptor in
// non-blocking mode that has no bytes or no room yet (two names for one value on
// Linux).
inline bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Writes all of data to fd through io, going on after short writes, retrying
// interrupted ones and, after a write that would block, waiting until fd takes bytes
// again, until everything is out or a write fails. Returns the number of bytes
// written; when that is short of size, error holds the errno of the failed write, or
// 0 when a write took nothing without reporting an error.
std::size_t write_all(streams& io, int fd, const char* data, std::size_t size, int& error);

}  // namespace listing
