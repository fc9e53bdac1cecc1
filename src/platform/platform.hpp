// The seam between the filter and the system it runs on.
// SPDX-License-Identifier: MIT
#pragma once

#include "streams.hpp"

// One form of this interface is built into the program: linux.cpp, posix.cpp,
// windows.cpp or wasm.cpp. The writer thread is the platform's too: the Linux form runs
// the filter's writes beside the conversion (listing/writer_thread.cpp); the others
// write on the one thread (serial.cpp).
namespace platform {

// Prepares the process for a run and returns its standard streams, which last until
// the process ends. threads: whether a run may move its writes to a second thread,
// where the platform has one.
listing::streams& standard_streams(bool threads);

// The default floating-point environment: round to nearest, ties to even, and no
// exception flag raised or trapped (floating_point.cpp, for every platform).
void default_floating_point_environment();

}  // namespace platform
