// A platform without the writer thread: every write is made on the thread that reads.
// SPDX-License-Identifier: MIT
#include "writer_start.hpp"

namespace listing {

std::unique_ptr<writes> start_writer_thread(streams&)
{
    return nullptr;
}

}  // namespace listing
