// The writes of a run performed on a second thread while the calling thread converts.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <pthread.h>

#include "streams.hpp"
#include "writer_start.hpp"
#include "writes.hpp"

namespace listing {

// What the ring asks of the system where its storage is allocated, a thread starts, is
// joined, sleeps or reads the clock, and nowhere else: no record goes through it. The
// program uses the system's own calls; a test puts its own in place, to refuse the
// storage or the thread or to count the sleeps and the spins.
struct thread_calls {
    // As pthread_create and pthread_join.
    int (*create)(pthread_t* thread, const pthread_attr_t* attr, void* (*main)(void*),
                  void* arg);
    int (*join)(pthread_t thread, void** result);
    // Sleeps while word holds expected; may return early, so callers look again.
    void (*wait)(std::atomic<std::uint32_t>& word, std::uint32_t expected);
    // The steady clock, read by the short spins around a read of input.
    std::chrono::steady_clock::time_point (*now)();
    // As posix_memalign, for the ring's storage; the ring gives it back with free.
    int (*allocate)(void** memory, std::size_t alignment, std::size_t size);
};

// The system's own: pthread_create, pthread_join, a futex wait, steady_clock and
// posix_memalign.
const thread_calls& system_thread_calls();

// The calls that the runs started from now on use, or the system's own again for
// nullptr. Set while no run starts; a run keeps the calls it started with.
void use_thread_calls(const thread_calls* calls);

}  // namespace listing
