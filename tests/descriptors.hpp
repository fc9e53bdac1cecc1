// Reading a file descriptor to its end, for the tests that run the program itself.
// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include <unistd.h>

namespace listing::testing {

// Everything that can still be read from fd, up to its end or an error.
inline std::string read_all(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace listing::testing
