// The writer thread and the ring through which the calling thread hands it the writes.
// SPDX-License-Identifier: MIT
#include "writer_thread.hpp"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace listing {

namespace {

// Sleeps while word holds expected; may return early, so callers look again.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
              nullptr, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1,
              nullptr, nullptr, 0);
}

std::chrono::steady_clock::time_point steady_now()
{
    return std::chrono::steady_clock::now();
}

constexpr thread_calls system_calls{::pthread_create, ::pthread_join, futex_wait, steady_now,
                                    ::posix_memalign};
// The calls that the next run starts with (use_thread_calls).
const thread_calls* current_calls = &system_calls;

// A hint to the processor that this thread is waiting in a loop.
void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Calls done() until it is true or `limit` has passed on the clock `now`; returns its
// last answer.
template <typename Done>
bool spin_until(Done done, std::chrono::microseconds limit,
                std::chrono::steady_clock::time_point (*now)())
{
    const auto deadline = now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            relax();
        }
        if (now() >= deadline)
            return done();
    }
}

// Whether counter a has reached b; the counters run on through their wrap.
bool reached(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) >= 0;
}

// Entries in the ring (a power of two). The writer is the slower side on files and
// pipes, so the ring is mostly full; the calling thread then sleeps until half of it is
// free, which keeps wake-ups to one in ring_slots / 2 records.
constexpr std::uint32_t ring_slots = 256;
// A writer that has run dry sleeps until this many entries wait (or the calling thread
// waits for it), so that a faster writer is not woken for every record.
constexpr std::uint32_t wake_batch = 16;
// The calling thread asks for an entry's cache lines this many entries before it fills
// it, and the writer this many entries before it performs it.
constexpr std::uint32_t prefetch_distance = 8;
constexpr std::uint32_t read_ahead = 4;
// Around each read of input both threads would otherwise sleep and be woken once: the
// calling thread while the writer makes the last writes before the read, the writer
// while the read takes place. Waking a sleeping thread costs about as much as the read
// itself, so each spins for a short while instead: the calling thread through the last
// `settle_spin_entries` writes, the writer through the read (at most
// `read_spin_limit`, then it sleeps as usual).
constexpr std::uint32_t settle_spin_entries = 16;
constexpr std::chrono::microseconds settle_spin_limit{50};
constexpr std::chrono::microseconds read_spin_limit{50};

// The writer only writes, so a small stack does; the sanitizers' runtimes need more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t writer_stack = std::size_t{4} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t writer_stack = std::size_t{4} << 20;
#else
constexpr std::size_t writer_stack = std::size_t{128} << 10;
#endif
#else
constexpr std::size_t writer_stack = std::size_t{128} << 10;
#endif

// One write of the run as the calling thread decided it, on cache lines of its own.
struct alignas(64) entry {
    enum class kind : std::uint8_t { record, unchecked, end, quit };
    kind what;
    bool line_end_owed;     // record: the line end owed before it
    int fd_or_status;       // unchecked: 1 or 2; end: the status
    std::uint32_t advance;  // record: bytes of its advance sequence
    std::uint32_t size;
    // The longest record has 85 bytes (the advance sequence of '1' and a marker's 79
    // columns), the longest failure report 90 (F6102).
    char bytes[160];
};

// Asks for the cache lines of an entry, for writing or for reading. The ring's lines
// pass from one thread to the other and back: without this, each store of the calling
// thread into a line that the writer last read waits until the writer's copy is given
// up, and every store behind it waits too; and the writer waits for each line to come
// from the calling thread's cache.
void prefetch(const entry& e, bool for_writing)
{
    const char* bytes = reinterpret_cast<const char*>(&e);
    for (std::size_t line = 0; line < sizeof e; line += alignof(entry)) {
#if defined(__x86_64__)
        // x86-64 processors without PREFETCHW take it as a no-op; the compiler emits
        // it only when told that the processor has it.
        if (for_writing)
            asm volatile("prefetchw %0" : : "m"(bytes[line]));
        else
            __builtin_prefetch(bytes + line, 0);
#else
        if (for_writing)
            __builtin_prefetch(bytes + line, 1);
        else
            __builtin_prefetch(bytes + line, 0);
#endif
    }
}

// Every write of the filter fits in an entry; one that does not is a fault of the
// program, which ends here rather than write past the slot.
void check_size(std::size_t size)
{
    if (size > sizeof entry::bytes)
        std::abort();
}

class ring_writes final : public writes {
public:
    ring_writes(streams& io, const thread_calls& calls) : direct_(io), calls_(calls) {}
    ~ring_writes() override;

    // The storage comes from thread_calls::allocate (start_writer_thread), so it goes
    // back with free.
    static void operator delete(void* storage, std::align_val_t) noexcept { std::free(storage); }

    bool start();

    void record(const char* bytes, std::size_t size, std::size_t advance_size,
                bool line_end_owed) override;
    void unchecked(int fd, const char* bytes, std::size_t size) override;
    [[noreturn]] void end(int status) override;
    void settle() override;

private:
    static void* writer_main(void* self);
    void perform_all();

    entry& claim();
    void publish();
    void wait_until_written(std::uint32_t count);
    std::uint32_t written();
    void wake_writer();
    void wake_caller(std::uint32_t performed);
    void full_fence() { fence_.fetch_add(1, std::memory_order_seq_cst); }
    [[noreturn]] void finish();

    // The calling thread's line: entries handed over (head_) and its own view of them.
    alignas(64) std::atomic<std::uint32_t> head_{0};
    std::uint32_t next_ = 0;           // entries claimed and published
    std::uint32_t written_known_ = 0;  // entries known to be written
    bool joined_ = false;
    bool reading_ = false;  // between a settle and the first entry after it

    // The writer thread's line: entries performed.
    alignas(64) std::atomic<std::uint32_t> tail_{0};
    direct_writes direct_;

    // Written seldom: the flags on which each thread sleeps (caller_waits_for_ holds
    // the count of entries the calling thread sleeps for, as count * 2 + 1, or 0; the
    // writer clears it to wake the caller, and writer_asleep_ likewise), and the
    // writer's ending.
    alignas(64) std::atomic<std::uint32_t> caller_waits_for_{0};
    std::atomic<std::uint32_t> writer_asleep_{0};
    // 1 from the calling thread's settle to its first entry after the read: a writer
    // that runs dry then spins for a while before it sleeps.
    std::atomic<std::uint32_t> caller_reads_{0};
    // Both threads' read-modify-writes of this one word are ordered, so each is a full
    // fence between the threads (and one that ThreadSanitizer follows, unlike
    // atomic_thread_fence).
    std::atomic<std::uint32_t> fence_{0};
    std::atomic<std::uint32_t> ended_{0};
    std::exception_ptr ending_;  // written by the writer before ended_
    pthread_t thread_{};
    const thread_calls& calls_;

    entry ring_[ring_slots]{};
};

bool ring_writes::start()
{
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return false;
    bool started = ::pthread_attr_setstacksize(&attr, writer_stack) == 0 &&
                   calls_.create(&thread_, &attr, writer_main, this) == 0;
    ::pthread_attr_destroy(&attr);
    joined_ = !started;
    return started;
}

ring_writes::~ring_writes()
{
    if (joined_)
        return;
    // Only reached when the calling thread leaves the run by an exception of its own:
    // the writer performs what it has and stops.
    if (ended_.load() == 0) {
        while (next_ - tail_.load() == ring_slots && ended_.load() == 0)
            ::sched_yield();
        if (ended_.load() == 0) {
            ring_[next_ % ring_slots].what = entry::kind::quit;
            ++next_;
            head_.store(next_);
            writer_asleep_.store(0);
            futex_wake(writer_asleep_);
        }
    }
    calls_.join(thread_, nullptr);
}

void* ring_writes::writer_main(void* self)
{
    auto& r = *static_cast<ring_writes*>(self);
    // The floating-point environment belongs to each thread.
    std::fesetenv(FE_DFL_ENV);
    try {
        r.perform_all();
    } catch (...) {
        // A harness's exit: the calling thread takes the ending over.
        r.ending_ = std::current_exception();
    }
    r.ended_.store(1, std::memory_order_release);
    r.full_fence();
    r.caller_waits_for_.store(0, std::memory_order_relaxed);
    futex_wake(r.caller_waits_for_);
    return nullptr;
}

// How the two threads sleep and wake. The counts head_ and tail_ are published with
// release stores and read with acquire loads, which orders the entries themselves.
// A thread sleeps on a flag of its own: it sets the flag, passes a full fence, looks at
// the other thread's count once more, and sleeps only while the flag stays set (the
// futex compares it in the kernel). The other thread looks at the flag after the counts
// it publishes; it clears the flag and wakes the sleeper when the sleeper's wait is
// over. A look without a fence may miss a flag just set, but the next look finds it,
// and each thread passes a full fence and looks before it sleeps itself: so with work
// pending the two never sleep at once, and a wake-up is never lost, since the sleeper's
// flag is what the waker clears.

void ring_writes::perform_all()
{
    std::uint32_t t = tail_.load(std::memory_order_relaxed);
    for (;;) {
        std::uint32_t h = head_.load(std::memory_order_acquire);
        if (h == t && caller_reads_.load(std::memory_order_relaxed) != 0) {
            // The calling thread reads input now, and new entries follow at once.
            spin_until([&] { return head_.load(std::memory_order_acquire) != t; },
                       read_spin_limit, calls_.now);
            h = head_.load(std::memory_order_acquire);
        }
        while (h == t) {
            writer_asleep_.store(1, std::memory_order_relaxed);
            full_fence();
            wake_caller(t);
            h = head_.load(std::memory_order_acquire);
            if (h == t)
                calls_.wait(writer_asleep_, 1);
            writer_asleep_.store(0, std::memory_order_relaxed);
            h = head_.load(std::memory_order_acquire);
        }
        for (; t != h; ++t) {
            const entry& e = ring_[t % ring_slots];
            // An entry a few places on, already handed over, is fetched from the
            // calling thread's cache while this one is written.
            if (h - t > read_ahead)
                prefetch(ring_[(t + read_ahead) % ring_slots], false);
            switch (e.what) {
            case entry::kind::record:
                direct_.record(e.bytes, e.size, e.advance, e.line_end_owed);
                break;
            case entry::kind::unchecked:
                direct_.unchecked(e.fd_or_status, e.bytes, e.size);
                break;
            case entry::kind::end:
                direct_.end(e.fd_or_status);
            case entry::kind::quit:
                return;
            }
            tail_.store(t + 1, std::memory_order_release);
            wake_caller(t + 1);
        }
    }
}

// Wakes the calling thread when it sleeps for `performed` entries or fewer.
void ring_writes::wake_caller(std::uint32_t performed)
{
    std::uint32_t wait = caller_waits_for_.load(std::memory_order_relaxed);
    // Both in units of half an entry, so that the wrap of the counts is kept.
    if (wait != 0 && static_cast<std::int32_t>(performed * 2 - (wait - 1)) >= 0 &&
        caller_waits_for_.compare_exchange_strong(wait, 0, std::memory_order_relaxed))
        futex_wake(caller_waits_for_);
}

// The count of entries written, or the writer's ending taken over.
std::uint32_t ring_writes::written()
{
    const std::uint32_t t = tail_.load(std::memory_order_acquire);
    if (ended_.load(std::memory_order_acquire) != 0)
        finish();
    written_known_ = t;
    return t;
}

void ring_writes::wake_writer()
{
    if (writer_asleep_.load(std::memory_order_relaxed) != 0 &&
        writer_asleep_.exchange(0, std::memory_order_relaxed) != 0)
        futex_wake(writer_asleep_);
}

// Sleeps until the writer has performed `count` entries.
void ring_writes::wait_until_written(std::uint32_t count)
{
    const std::uint32_t wait = count * 2 + 1;
    for (;;) {
        caller_waits_for_.store(wait, std::memory_order_relaxed);
        full_fence();
        // The writer may be asleep with entries that it has not been woken for.
        wake_writer();
        if (reached(written(), count))
            break;
        calls_.wait(caller_waits_for_, wait);
    }
    caller_waits_for_.store(0, std::memory_order_relaxed);
}

entry& ring_writes::claim()
{
    if (next_ - written_known_ == ring_slots && next_ - written() == ring_slots)
        wait_until_written(next_ - ring_slots / 2);
    if (ended_.load(std::memory_order_relaxed) != 0)
        written();
    // The entry that far ahead holds one that the writer has performed.
    if (next_ + prefetch_distance - written_known_ <= ring_slots)
        prefetch(ring_[(next_ + prefetch_distance) % ring_slots], true);
    return ring_[next_ % ring_slots];
}

void ring_writes::publish()
{
    ++next_;
    head_.store(next_, std::memory_order_release);
    if (reading_) {
        // The writer spins or sleeps since the read: it takes this entry at once.
        reading_ = false;
        caller_reads_.store(0, std::memory_order_relaxed);
        wake_writer();
    } else if (writer_asleep_.load(std::memory_order_relaxed) != 0 &&
               next_ - tail_.load(std::memory_order_relaxed) >= wake_batch) {
        wake_writer();
    }
}

void ring_writes::record(const char* bytes, std::size_t size, std::size_t advance_size,
                         bool line_end_owed)
{
    check_size(size);
    entry& e = claim();
    e.what = entry::kind::record;
    e.line_end_owed = line_end_owed;
    e.advance = static_cast<std::uint32_t>(advance_size);
    e.size = static_cast<std::uint32_t>(size);
    std::memcpy(e.bytes, bytes, size);
    publish();
}

void ring_writes::unchecked(int fd, const char* bytes, std::size_t size)
{
    check_size(size);
    entry& e = claim();
    e.what = entry::kind::unchecked;
    e.fd_or_status = fd;
    e.size = static_cast<std::uint32_t>(size);
    std::memcpy(e.bytes, bytes, size);
    publish();
}

void ring_writes::end(int status)
{
    entry& e = claim();
    e.what = entry::kind::end;
    e.fd_or_status = status;
    publish();
    full_fence();
    wake_writer();
    finish();
}

void ring_writes::settle()
{
    if (next_ == written_known_)
        return;
    if (!reading_) {
        reading_ = true;
        caller_reads_.store(1, std::memory_order_relaxed);
    }
    // Asleep until the last few writes, then awake through them, so that the read
    // follows the last write without a wake-up in between.
    const std::uint32_t last_few = next_ - settle_spin_entries;
    if (next_ - written_known_ > settle_spin_entries && !reached(written(), last_few))
        wait_until_written(last_few);
    if (!spin_until([&] { return reached(written(), next_); }, settle_spin_limit, calls_.now))
        wait_until_written(next_);
}

// The writer has ended the run (or is about to): in the program the process ends on the
// writer thread while this one waits here; in a harness the ending comes back here.
void ring_writes::finish()
{
    calls_.join(thread_, nullptr);
    joined_ = true;
    if (ending_)
        std::rethrow_exception(ending_);
    // A writer that stopped without an ending would leave the run without one.
    std::abort();
}

}  // namespace

const thread_calls& system_thread_calls()
{
    return system_calls;
}

void use_thread_calls(const thread_calls* calls)
{
    current_calls = calls ? calls : &system_calls;
}

std::unique_ptr<writes> start_writer_thread(streams& io)
{
    // Not a new-expression: libstdc++'s nothrow new of an over-aligned type calls the
    // throwing one inside a try block, and when no memory is left for the exception
    // either, it ends the process through std::terminate.
    const thread_calls& calls = *current_calls;
    void* storage = nullptr;
    if (calls.allocate(&storage, alignof(ring_writes), sizeof(ring_writes)) != 0)
        return nullptr;
    std::unique_ptr<ring_writes> ring(::new (storage) ring_writes(io, calls));
    if (!ring->start())
        return nullptr;
    io.writer_started();
    return ring;
}

}  // namespace listing
