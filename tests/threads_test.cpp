// Runs on two threads: every ending and write failures at random records, against the
// serial run and the exact bytes expected.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver.hpp"
#include "memory_streams.hpp"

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

    long read_input(char* buffer, std::size_t size) override
    {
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
    bool may_use_threads() override { return inner_.may_use_threads(); }

    // Read only once the run has ended.
    const std::string& calls() const { return calls_; }
    bool other_thread_wrote() const { return other_thread_wrote_; }

private:
    memory_streams& inner_;
    std::size_t read_fail_at_;
    std::size_t delivered_ = 0;
    const std::thread::id caller_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::string calls_;
    bool other_thread_wrote_ = false;
};

struct outcome {
    int status;
    std::string out;
    std::string err;
    std::size_t unread;
    std::string calls;
    bool other_thread_wrote;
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
    return {status, io.out, io.err, io.unread(), logged.calls(), logged.other_thread_wrote()};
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

}  // namespace
}  // namespace listing
