// Runs on two threads: every ending and write failures at random records, against the
// serial run and the exact bytes expected.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "driver.hpp"
#include "linux.hpp"
#include "memory_streams.hpp"
#include "writer_thread.hpp"

namespace listing {
namespace {

using testing::memory_streams;
using testing::status_of;

const std::string first_triple = "4075539.506 931735.388 4801629.450\n";
const std::string second_triple = "-2694045.0 -4293642.0 3857878.0\n";
const std::string first_result = std::string(33, ' ') + "49084203835N012523883148E 668964";
const std::string second_result = std::string(33, ' ') + "37273685367N122062235315W-302496";

const std::string full_report =
    "\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n";
const std::string locked_report =
    "\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n";

// How a generated listing ends after its markers.
enum class ending { normal, stop, invalid_real, end_inside_triple, origin, read_failure };

// A listing of `markers` markers, each with the two triples above, its column 1 cycling
// through the advance characters, and the output that a run gives when every write
// succeeds. The last marker's second triple decides the ending.
struct listing_case {
    std::string input;
    std::string output;
    std::string err;
    int status = 0;
    std::size_t read_fail_at = SIZE_MAX;  // input bytes delivered before reads fail
};

listing_case make_case(int markers, ending how)
{
    listing_case c;
    bool owed = false;
    const char columns[] = {' ', '1', '0', '+', 'x'};
    for (int i = 0; i < markers; ++i) {
        const char column1 = columns[i % 5];
        std::string text = "adjusted point " + std::to_string(i);
        c.input += column1 + text + "\n" + first_triple;
        text.resize(79, ' ');
        switch (column1) {
        case '1':
            c.output += "\r\n\f\b \r";
            break;
        case '0':
            c.output += owed ? "\r\n\r\n" : "\r\n";
            break;
        case '+':
            c.output += "\r";
            break;
        default:
            c.output += owed ? "\r\n" : "";
        }
        c.output += text + "\r\n" + first_result;
        owed = true;
        if (i + 1 < markers) {
            c.input += second_triple;
            c.output += "\r\n" + second_result;
        }
    }
    const std::string read_report = "\r\nrun-time error ";
    switch (how) {
    case ending::normal:
        c.input += second_triple + "trailer\n";
        c.output += "\r\n" + second_result + "\r\n";
        break;
    case ending::stop:
        c.input += "10000 0 10000\n";
        c.output += "\r\nerror in frmxyz()\r\nReturn code 666\r\n\r\n";
        c.status = 666;
        break;
    case ending::invalid_real:
        c.input += "1.2.3 0 0\n";
        c.output += "\r\n";
        c.err = read_report + "F6103: READ(CON)\r\n- invalid REAL\r\n";
        c.status = 1;
        break;
    case ending::end_inside_triple:
        c.input += "4075539.506 931735.388";
        c.output += "\r\n";
        c.err = read_report + "F6501: READ(CON)\r\n- end of file encountered\r\n";
        c.status = 1;
        break;
    case ending::origin:
        c.input += "0 0 0\n";
        c.output += "\r\n";
        c.err = read_report + "M6101: MATH\r\n- floating-point error: invalid\r\n";
        c.status = 1;
        break;
    case ending::read_failure:
        c.read_fail_at = c.input.size();
        c.input += second_triple;
        c.output += "\r\n";
        c.err = read_report + "F6500: READ(CON)\r\n- file not open for reading or file locked\r\n";
        c.status = 1;
        break;
    }
    return c;
}

// The memory streams with a log of every read and write in the order they were made
// (result included), the thread each write came from, and input that fails from a
// given byte on.
class logged_streams final : public streams {
public:
    logged_streams(memory_streams& inner, std::size_t read_fail_at)
        : inner_(inner), read_fail_at_(read_fail_at)
    {
    }

    // Called before each read with its number, from 1; may throw.
    std::function<void(int)> before_read;

    long read_input(char* buffer, std::size_t size) override
    {
        ++reads_;
        if (before_read)
            before_read(reads_);
        long n = -1;
        if (delivered_ >= read_fail_at_) {
            errno = EIO;
        } else {
            n = inner_.read_input(buffer, std::min(size, read_fail_at_ - delivered_));
            delivered_ += static_cast<std::size_t>(n);
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_ += "r" + std::to_string(size) + "=" + std::to_string(n) + " ";
        return n;
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        const int saved = errno;
        const long n = inner_.write(fd, data, size);
        const int error = errno;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            calls_ += "w" + std::to_string(fd) + ":" + std::to_string(size) + "=" +
                      std::to_string(n) + " ";
            if (std::this_thread::get_id() != caller_)
                other_thread_wrote_ = true;
        }
        errno = n < 0 ? error : saved;
        return n;
    }

    bool is_character_device(int fd) override { return inner_.is_character_device(fd); }
    [[noreturn]] void exit(int status) override { inner_.exit(status); }
    bool may_use_threads() override
    {
        starts_ += "asked after read " + std::to_string(reads_) + "; ";
        return inner_.may_use_threads();
    }
    void writer_started() override
    {
        starts_ += "started after read " + std::to_string(reads_) + "; ";
    }

    // Read only once the run has ended.
    const std::string& calls() const { return calls_; }
    bool other_thread_wrote() const { return other_thread_wrote_; }
    // When the calling thread asked whether it may use threads and started the writer.
    const std::string& starts() const { return starts_; }

private:
    memory_streams& inner_;
    std::size_t read_fail_at_;
    std::size_t delivered_ = 0;
    const std::thread::id caller_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::string calls_;
    bool other_thread_wrote_ = false;
    int reads_ = 0;
    std::string starts_;
};

struct outcome {
    int status;
    std::string out;
    std::string err;
    std::size_t unread;
    std::string calls;
    bool other_thread_wrote;
    std::string starts;
};

// Standard output that takes at most `limit` bytes per write and fails from byte
// fail_at on, with errno `error` (0: it takes nothing).
struct sink {
    std::size_t fail_at = SIZE_MAX;
    int error = 0;
    std::size_t limit = SIZE_MAX;
};

outcome run_case(const listing_case& c, std::size_t chunk, bool threads, const sink& s = {},
                 bool console_input = false)
{
    memory_streams io(c.input, chunk, console_input, false, threads);
    io.fail_output(s.fail_at, s.error, s.limit);
    logged_streams logged(io, c.read_fail_at);
    const int status = status_of([&] { run(logged); });
    return {status,         io.out,
            io.err,         io.unread(),
            logged.calls(), logged.other_thread_wrote(),
            logged.starts()};
}

void expect_same_run(const outcome& threaded, const outcome& serial)
{
    EXPECT_EQ(threaded.status, serial.status);
    EXPECT_EQ(threaded.out, serial.out);
    EXPECT_EQ(threaded.err, serial.err);
    EXPECT_EQ(threaded.unread, serial.unread);
    EXPECT_EQ(threaded.calls, serial.calls);
    EXPECT_FALSE(serial.other_thread_wrote);
}

TEST(threads, every_ending_gives_the_serial_run_and_its_bytes)
{
    const ending endings[] = {ending::normal,          ending::stop,   ending::invalid_real,
                              ending::end_inside_triple, ending::origin, ending::read_failure};
    std::mt19937 random(12);
    for (int round = 0; round < 40; ++round) {
        for (const ending how : endings) {
            const int markers = 1 + static_cast<int>(random() % 80);
            const std::size_t chunk = 1 + random() % 3000;
            const std::size_t limit = 1 + random() % 150;
            SCOPED_TRACE("ending " + std::to_string(static_cast<int>(how)) + ", " +
                         std::to_string(markers) + " markers, reads of " +
                         std::to_string(chunk) + ", writes of " + std::to_string(limit));
            const listing_case c = make_case(markers, how);
            const outcome threaded = run_case(c, chunk, true, {SIZE_MAX, 0, limit});
            EXPECT_EQ(threaded.status, c.status);
            EXPECT_EQ(threaded.out, c.output);
            EXPECT_EQ(threaded.err, c.err);
            expect_same_run(threaded, run_case(c, chunk, false, {SIZE_MAX, 0, limit}));
            // Once a second block is read, the writes come from the writer thread.
            const std::size_t needed = std::min(c.input.size(), c.read_fail_at);
            if (needed > chunk) {
                EXPECT_TRUE(threaded.other_thread_wrote);
            }
        }
    }
}

TEST(threads, a_write_failure_at_a_random_record_ends_as_in_the_serial_run)
{
    struct failure {
        int error;
        const std::string* report;  // nullptr: ignored, the run reads on
    };
    const failure failures[] = {{ENOSPC, &full_report}, {EDQUOT, &full_report},
                                {0, &full_report},      {EACCES, &locked_report},
                                {EPERM, &locked_report}, {EPIPE, nullptr},
                                {EIO, nullptr}};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const failure& f = failures[random() % std::size(failures)];
        const listing_case c = make_case(2 + static_cast<int>(random() % 60), ending::normal);
        const std::size_t chunk = 1 + random() % 2000;
        const std::size_t fail_at = random() % (c.output.size() + 1);
        SCOPED_TRACE("errno " + std::to_string(f.error) + " from byte " +
                     std::to_string(fail_at) + " of " + std::to_string(c.output.size()) +
                     ", reads of " + std::to_string(chunk));
        const sink s{fail_at, f.error, SIZE_MAX};
        const outcome threaded = run_case(c, chunk, true, s);
        // A failing device fails every write from there on, the owed CR LF included. The
        // last CR LF is no record: its failure is never reported.
        const bool reported = f.report && fail_at < c.output.size() - 2;
        EXPECT_EQ(threaded.out, c.output.substr(0, fail_at));
        EXPECT_EQ(threaded.err, reported ? *f.report : "");
        EXPECT_EQ(threaded.status, reported ? 1 : 0);
        expect_same_run(threaded, run_case(c, chunk, false, s));
    }
}

TEST(threads, console_input_keeps_every_write_on_the_calling_thread)
{
    const listing_case c = make_case(30, ending::normal);
    const outcome r = run_case(c, 64, true, {}, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.output);
    EXPECT_FALSE(r.other_thread_wrote);
}

// The ring's thread calls, watched: the writer thread's start, end and join, each sleep
// of either thread, and for each thread a clock of its own that moves on by one
// microsecond whenever it is read, so that a spin is counted in reads of the clock and
// not timed. With refuse_thread the writer thread cannot be created; with
// failing_allocation n the n-th allocation of the run fails (from 1, counting the ring's
// storage and the thread's creation, which allocates its stack; 0: none fails). After
// a refusal the calling thread has no one to wait for or join, and a wait or a join
// ends the test program with a message rather than hang it.
class watched_threads {
public:
    explicit watched_threads(bool refuse_thread = false, int failing_allocation = 0)
        : refuse_(refuse_thread), failing_allocation_(failing_allocation)
    {
        watch_ = this;
        use_thread_calls(&calls_);
    }

    ~watched_threads()
    {
        use_thread_calls(nullptr);
        // A writer thread that nobody joined must not outlive the watch it reports to.
        wait_for([&] { return ended == created; });
        watch_ = nullptr;
    }

    // Waits until ready() holds, at most 10 seconds (when it never does, the test has
    // failed already); returns its last answer. ready() runs under the watch's lock.
    template <typename Ready>
    bool wait_for(Ready ready)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), ready);
    }

    std::atomic<int> allocations{0};  // the ring's storage and the thread, asked for
    std::atomic<int> created{0};
    std::atomic<int> refused{0};  // allocations refused, the thread's included
    std::atomic<int> ended{0};  // writer threads returned
    std::atomic<int> joins{0};
    std::atomic<int> caller_sleeps{0};
    std::atomic<int> writer_sleeps{0};
    std::atomic<bool> writer_asleep{false};
    std::atomic<long> writer_clock_reads{0};
    // Makes the writer thread's next wake-ups late by 50 ms, so that a calling thread
    // that does not join it is long gone when it goes on.
    std::atomic<bool> late_wake_ups{false};

private:
    template <typename Change>
    void report(Change change)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    [[noreturn]] static void fail_hard(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

    bool on_caller() const { return std::this_thread::get_id() == caller_; }

    // Counts an allocation, and refuses it when it is the one to fail.
    static bool refuse_allocation()
    {
        if (++watch_->allocations != watch_->failing_allocation_)
            return false;
        ++watch_->refused;
        return true;
    }

    static int allocate(void** memory, std::size_t alignment, std::size_t size)
    {
        if (refuse_allocation())
            return ENOMEM;
        return system_thread_calls().allocate(memory, alignment, size);
    }

    static int create(pthread_t* thread, const pthread_attr_t* attr, void* (*main)(void*),
                      void* arg)
    {
        if (watch_->refuse_) {
            ++watch_->allocations;
            ++watch_->refused;
            return EAGAIN;
        }
        if (refuse_allocation())
            return EAGAIN;
        watch_->main_ = main;
        watch_->arg_ = arg;
        ++watch_->created;
        return system_thread_calls().create(thread, attr, writer_main, nullptr);
    }

    static void* writer_main(void*)
    {
        void* result = watch_->main_(watch_->arg_);
        watch_->report([] { ++watch_->ended; });
        return result;
    }

    static int join(pthread_t thread, void** result)
    {
        if (watch_->refused > 0)
            fail_hard("the calling thread joins a writer thread that never started");
        ++watch_->joins;
        return system_thread_calls().join(thread, result);
    }

    static void wait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
    {
        watched_threads& w = *watch_;
        if (w.on_caller()) {
            if (w.refused > 0)
                fail_hard("the calling thread waits for a writer thread that never started");
            w.report([&] { ++w.caller_sleeps; });
            system_thread_calls().wait(word, expected);
            return;
        }
        w.report([&] {
            ++w.writer_sleeps;
            w.writer_asleep = true;
        });
        system_thread_calls().wait(word, expected);
        w.writer_asleep = false;
        if (w.late_wake_ups)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    static std::chrono::steady_clock::time_point now()
    {
        thread_local long ticks = 0;
        if (!watch_->on_caller())
            ++watch_->writer_clock_reads;
        return std::chrono::steady_clock::time_point(std::chrono::microseconds(++ticks));
    }

    static inline watched_threads* watch_ = nullptr;
    const thread_calls calls_{create, join, wait, now, allocate};
    const bool refuse_;
    const int failing_allocation_;
    const std::thread::id caller_ = std::this_thread::get_id();
    void* (*main_)(void*) = nullptr;
    void* arg_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A run fills the ring while its writer stays on its first write until the calling
// thread goes to sleep, which it does only once every entry is taken: each entry
// must still come out as it was handed over.
TEST(threads, a_full_ring_keeps_every_entry_until_it_is_written)
{
    // About 3000 records per block of 64 KiB, far more than the ring holds.
    const listing_case c = make_case(3000, ending::normal);
    watched_threads watch;
    memory_streams io(c.input, 65536, false, false, true);
    logged_streams logged(io, c.read_fail_at);
    const std::thread::id caller = std::this_thread::get_id();
    io.write_output = [&](const char* data, std::size_t size) -> long {
        if (std::this_thread::get_id() != caller)
            watch.wait_for([&] { return watch.caller_sleeps > 0; });
        io.out.append(data, size);
        return static_cast<long>(size);
    };
    EXPECT_EQ(status_of([&] { run(logged); }), 0);
    EXPECT_EQ(watch.created, 1);
    EXPECT_GT(watch.caller_sleeps, 0);
    EXPECT_EQ(io.out, c.output);
    EXPECT_EQ(logged.calls(), run_case(c, 65536, false).calls);
}

// Where no thread can be created (a limit on processes or threads), the run goes on
// serially: the same reads and writes, all from the calling thread, in every ending.
TEST(threads, a_writer_thread_that_cannot_start_leaves_the_run_serial)
{
    for (const ending how : {ending::normal, ending::stop, ending::invalid_real}) {
        SCOPED_TRACE("ending " + std::to_string(static_cast<int>(how)));
        const listing_case c = make_case(300, how);
        watched_threads watch(true);
        const outcome refused = run_case(c, 1000, true);
        EXPECT_EQ(watch.refused, 1);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.out, c.output);
        EXPECT_EQ(refused.err, c.err);
        EXPECT_EQ(refused.starts, "asked after read 2; ");
        EXPECT_FALSE(refused.other_thread_wrote);
        expect_same_run(refused, run_case(c, 1000, false));
    }
}

// Memory may run out when a run that has begun writing starts its writer thread. Each
// allocation of the start fails in turn, in every ending: the run goes on serially,
// with the serial run's reads, writes, bytes and status; past the last one the run
// goes on two threads.
TEST(threads, a_run_refused_any_allocation_of_the_writer_goes_on_serially)
{
    for (const ending how : {ending::normal, ending::stop, ending::invalid_real,
                             ending::end_inside_triple, ending::origin, ending::read_failure}) {
        const listing_case c = make_case(300, how);
        const outcome serial = run_case(c, 1000, false);
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE("ending " + std::to_string(static_cast<int>(how)) + ", allocation " +
                         std::to_string(failing) + " fails");
            watched_threads watch(false, failing);
            const outcome r = run_case(c, 1000, true);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.output);
            EXPECT_EQ(r.err, c.err);
            if (watch.refused == 0) {
                // The ring's storage and the thread's stack, and nothing else.
                EXPECT_EQ(watch.allocations, 2);
                EXPECT_EQ(watch.created, 1);
                EXPECT_TRUE(r.other_thread_wrote);
                break;
            }
            EXPECT_EQ(watch.created, 0);
            EXPECT_EQ(r.starts, "asked after read 2; ");
            expect_same_run(r, serial);
        }
    }
}

// The writer thread starts once the second block of input is read and no sooner, and
// only where the streams allow it and input is not a console.
TEST(threads, the_writer_starts_with_the_second_block_of_input)
{
    const struct {
        const char* name;
        int markers;
        std::size_t chunk;
        bool threads, console;
        const char* starts;
    } rows[] = {
        {"two blocks or more", 300, 1000, true, false,
         "asked after read 2; started after read 2; "},
        {"one block", 300, 65536, true, false, ""},
        {"threads not allowed", 300, 1000, false, false, "asked after read 2; "},
        {"console input", 300, 1000, true, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const listing_case c = make_case(row.markers, ending::normal);
        memory_streams io(c.input, row.chunk, row.console, false, row.threads);
        logged_streams logged(io, SIZE_MAX);
        // Records of the first block, written before the switch, come from this thread.
        const std::thread::id caller = std::this_thread::get_id();
        std::size_t before_switch = 0;
        io.write_output = [&](const char* data, std::size_t size) -> long {
            if (std::this_thread::get_id() == caller)
                before_switch = io.out.size() + size;
            io.out.append(data, size);
            return static_cast<long>(size);
        };
        EXPECT_EQ(status_of([&] { run(logged); }), 0);
        EXPECT_EQ(io.out, c.output);
        EXPECT_EQ(logged.starts(), row.starts);
        const bool started = std::string(row.starts).find("started") != std::string::npos;
        EXPECT_EQ(logged.other_thread_wrote(), started);
        if (logged.other_thread_wrote()) {
            // Each block holds about 11 records; the first ones are all written at once.
            EXPECT_GE(before_switch, std::size_t{500});
        }
    }
}

// The system's streams allow a second thread when the process may run on two CPUs; the
// calling thread's own affinity decides, set here to one CPU and then two.
TEST(threads, the_system_streams_use_a_second_thread_only_with_two_cpus)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &original))
            cpus.push_back(cpu);
    }
    if (cpus.size() < 2)
        GTEST_SKIP() << "the test itself may run on one CPU only";
    struct restore {
        const cpu_set_t& set;
        ~restore() { EXPECT_EQ(::sched_setaffinity(0, sizeof set, &set), 0); }
    } restored{original};

    const struct {
        std::size_t cpus;
        bool allowed, expected;
    } rows[] = {{1, true, false}, {2, true, true}, {2, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.cpus << " CPUs, allowed " << row.allowed);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < row.cpus; ++i)
            CPU_SET(cpus[i], &set);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        platform::linux_streams io(row.allowed);
        EXPECT_EQ(io.may_use_threads(), row.expected);
    }
}

// While input pauses, as a pipe's writer may, the calling thread waits in the read and
// the writer thread, which has written everything, spins for a short while (50
// microseconds: 51 reads of its clock at most) and then sleeps.
TEST(threads, while_input_pauses_the_writer_sleeps_after_a_short_spin)
{
    const listing_case c = make_case(300, ending::normal);
    watched_threads watch;
    memory_streams io(c.input, 1000, false, false, true);
    logged_streams logged(io, SIZE_MAX);
    logged.before_read = [&](int read) {
        if (read != 3 && read != 4)
            return;
        const long clock_reads = watch.writer_clock_reads;
        EXPECT_TRUE(watch.wait_for([&] { return watch.writer_asleep.load(); }))
            << "the writer thread does not sleep while read " << read << " waits";
        EXPECT_LE(watch.writer_clock_reads - clock_reads, 51) << "read " << read;
    };
    EXPECT_EQ(status_of([&] { run(logged); }), 0);
    EXPECT_EQ(watch.created, 1);
    EXPECT_EQ(io.out, c.output);
}

// A calling thread that leaves the run by an exception of its own (here a harness's
// read that throws) stops the writer thread and joins it before the ring goes: the
// writes before that read are made, as on the serial path, and nothing after.
TEST(threads, a_calling_thread_that_leaves_by_an_exception_joins_the_writer)
{
    struct read_broke {};
    const listing_case c = make_case(300, ending::normal);
    std::string calls[2];
    std::string out[2];
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "two threads" : "serial");
        watched_threads watch;
        memory_streams io(c.input, 1000, false, false, threads);
        logged_streams logged(io, SIZE_MAX);
        logged.before_read = [&](int read) {
            if (read < 5)
                return;
            if (threads) {
                // The writer, asleep, takes its last entry long after it is woken.
                EXPECT_TRUE(watch.wait_for([&] { return watch.writer_asleep.load(); }));
                watch.late_wake_ups = true;
            }
            throw read_broke{};
        };
        EXPECT_THROW(run(logged), read_broke);
        EXPECT_EQ(watch.created, threads ? 1 : 0);
        EXPECT_EQ(watch.joins, watch.created.load());
        EXPECT_EQ(watch.ended, watch.created.load());
        calls[threads] = logged.calls();
        out[threads] = io.out;
    }
    EXPECT_EQ(calls[true], calls[false]);
    EXPECT_EQ(out[true], out[false]);
    EXPECT_EQ(out[true], c.output.substr(0, out[true].size()));
    EXPECT_GT(out[true].size(), std::size_t{3000});
}

// A write longer than a ring entry ends the program at once; one as long as an entry
// goes through.
TEST(threads_death, a_write_longer_than_an_entry_is_a_fault_of_the_program)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto write_through_ring = [](std::size_t size, bool record) {
        memory_streams io("");
        const std::unique_ptr<writes> ring = start_writer_thread(io);
        ASSERT_TRUE(ring);
        const std::string bytes(size, 'x');
        if (record)
            ring->record(bytes.data(), bytes.size(), 0, false);
        else
            ring->unchecked(1, bytes.data(), bytes.size());
        EXPECT_EQ(status_of([&] { ring->end(0); }), 0);
        EXPECT_EQ(io.out, bytes);
    };
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "record" : "unchecked");
        write_through_ring(160, record);
        EXPECT_DEATH(write_through_ring(161, record), "");
    }
}

}  // namespace
}  // namespace listing
