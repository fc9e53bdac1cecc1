// The portable POSIX form: the standard streams as every POSIX system has them, and
// one thread.
// SPDX-License-Identifier: MIT
#include "platform.hpp"
#include "posix_streams.hpp"

namespace platform {

listing::streams& standard_streams(bool)
{
    ignore_write_signals();
    static posix_streams io;
    return io;
}

}  // namespace platform
