// The Linux form: the write system call issued inline, and the writes of a long run on
// a second thread with a descriptor table of its own.
// SPDX-License-Identifier: MIT
#include <cerrno>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "linux.hpp"
#include "platform.hpp"

namespace platform {

// The system call itself: glibc's write is a cancellation point once the process has a
// second thread, and pays for that on every call. On x86-64 the instruction is issued
// right here, one function level fewer than through syscall(3): the returns after a
// system call are dear (that one level was about 1 % of a run to /dev/null), and the
// writer thread does little else but write.
long linux_streams::write(int fd, const char* data, std::size_t size)
{
#if defined(__x86_64__)
    long result = SYS_write;
    asm volatile("syscall"
                 : "+a"(result)
                 : "D"(fd), "S"(data), "d"(size)
                 : "rcx", "r11", "memory");
    if (result < 0 && result > -4096) {
        errno = static_cast<int>(-result);
        return -1;
    }
    return result;
#else
    return ::syscall(SYS_write, fd, data, size);
#endif
}

bool linux_streams::may_use_threads()
{
    if (!threads_)
        return false;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= 2;
}

// While two threads share one descriptor table, the kernel takes and drops a reference
// to the open file on every read and write (about 8 % of a write); with a table each,
// both threads take the single-threaded fast path. The reading thread's copy of
// standard output is closed, so that nothing but the writer thread can write records.
// Standard error stays open in it for the messages of the runtime (a sanitizer's or a
// crash's report); the filter itself writes nothing from this thread. When the table
// cannot be unshared, both threads go on sharing it.
void linux_streams::writer_started()
{
    if (::unshare(CLONE_FILES) == 0)
        ::close(STDOUT_FILENO);
}

listing::streams& standard_streams(bool threads)
{
    ignore_write_signals();
    static linux_streams io(threads);
    return io;
}

}  // namespace platform
