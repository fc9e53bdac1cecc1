// Writing through the streams: all of a buffer, across short, interrupted and
// would-block writes.
// SPDX-License-Identifier: MIT
#include "streams.hpp"

#include <cerrno>

namespace listing {

std::size_t write_all(streams& io, int fd, const char* data, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size) {
        const long n = io.write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int failed = n < 0 ? errno : 0;
        if (failed == EINTR || (would_block(failed) && io.wait_until_ready(fd)))
            continue;
        error = failed;
        break;
    }
    return done;
}

}  // namespace listing
