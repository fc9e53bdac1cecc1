// The start of the writer thread that takes over the writes of a run; a platform
// without one (platform/serial.cpp) starts nothing.
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "streams.hpp"
#include "writes.hpp"

namespace listing {

// Starts a writer thread for the run on io and returns the writes that hand everything
// to it, or nothing when the ring's storage or the thread cannot be had (the run then
// goes on as before). It allocates the ring (about 48 KiB) and, through the thread's
// creation, the thread's stack, and nothing after that: no failure for want of memory
// can end a run once it has started.
//
// The calling thread keeps the whole state of the run and goes on reading, scanning,
// converting and formatting; each write it decides (a record, an unchecked write, the
// end) goes into one bounded ring in program order, and the writer thread performs it
// through direct_writes, exactly as the serial path would. settle() waits until the
// writer has performed everything handed over, so each read of input still comes after
// the writes before it. The run ends from the writer thread: the program's exit ends
// the process there; when a harness's exit throws, the writer thread catches the
// ending, and the calling thread, at its next hand-over or at its own end, joins the
// writer and throws that ending itself. Nothing handed over after the ending has any
// effect.
std::unique_ptr<writes> start_writer_thread(streams& io);

}  // namespace listing
