// The standard streams through the calls that every POSIX system has.
// SPDX-License-Identifier: MIT
#include "posix_streams.hpp"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Drops what has been typed at the terminal on standard input and not yet read. A job
// in the background is left alone: the terminal would stop it with SIGTTOU, and what
// is typed there belongs to the job in the foreground. Only what the terminal holds is
// dropped; a failure to drop it changes nothing else.
void discard_typed_input()
{
    if (::isatty(STDIN_FILENO) == 0)
        return;
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground != -1 && foreground != ::getpgrp())
        return;
    (void)::tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace

long posix_streams::read_input(char* buffer, std::size_t size)
{
    const long n = ::read(STDIN_FILENO, buffer, size);
    if (n == 0)
        input_ended_.store(true, std::memory_order_relaxed);
    return n;
}

long posix_streams::write(int fd, const char* data, std::size_t size)
{
    return ::write(fd, data, size);
}

bool posix_streams::is_character_device(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool posix_streams::wait_until_ready(int fd)
{
    pollfd ready{fd, static_cast<short>(fd == STDIN_FILENO ? POLLIN : POLLOUT), 0};
    // Poll of one descriptor without a time limit fails only when a signal cuts it
    // short; were it to fail otherwise, the failure of the read or write would stand.
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void posix_streams::exit(int status)
{
    if (status != 0 && !input_ended_.load(std::memory_order_relaxed))
        discard_typed_input();
    // Nothing is buffered in the process, so nothing needs flushing. From a writer
    // thread this ends the reading thread too, wherever it waits.
    ::_exit(status);
}

void ignore_write_signals()
{
    // Setting the action of a valid signal number cannot fail, so the old action is
    // not looked at.
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
