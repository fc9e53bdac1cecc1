// Write failures on standard output: which end the run with a report, which are ignored.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "descriptors.hpp"
#include "driver.hpp"
#include "memory_streams.hpp"

namespace listing {
namespace {

using testing::memory_streams;
using testing::read_all;
using testing::status_of;

const std::string marker_line = " adjusted point\n";
const std::string triples =
    "4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n";
const std::string marker_text = "adjusted point" + std::string(65, ' ');
const std::string first_result = std::string(33, ' ') + "49084203835N012523883148E 668964";
const std::string second_result = std::string(33, ' ') + "37273685367N122062235315W-302496";

// Standard output of the listing marker_line + triples when every write succeeds: the
// marker text in bytes 0-78, the second record's CR LF in 79-80 and its text in 81-145,
// the third record's CR LF in 146-147, its text in 148-212, finish output in 213-214.
const std::string whole_output =
    marker_text + "\r\n" + first_result + "\r\n" + second_result + "\r\n";

const std::string full_report = "\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n";
const std::string locked_report =
    "\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n";

// Standard output on a device that takes `room` bytes, truncating the write that
// reaches that point, and then fails the next `failures` writes: with errno `error`,
// or by taking nothing when `error` is 0. After that it takes everything again. No
// write takes more than `chunk` bytes.
struct faulty_device {
    faulty_device(std::size_t room_, int failures_, int error_,
                  std::size_t chunk_ = std::numeric_limits<std::size_t>::max())
        : room(room_), failures(failures_), error(error_), chunk(chunk_)
    {
    }

    std::size_t room;
    int failures;
    int error;
    std::size_t chunk;
    std::string bytes;

    long operator()(const char* data, std::size_t size)
    {
        if (bytes.size() >= room && failures > 0) {
            --failures;
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        }
        std::size_t n = std::min(size, chunk);
        if (bytes.size() < room)
            n = std::min(n, room - bytes.size());
        bytes.append(data, n);
        return static_cast<long>(n);
    }
};

struct run_result {
    int status;
    std::string out;
    std::string err;
    std::size_t unread;
};

run_result run_on(faulty_device device, const std::string& input, bool console = false)
{
    memory_streams io(input, 65536, console, console);
    io.write_output = [&device](const char* data, std::size_t size) { return device(data, size); };
    const int status = status_of([&] { run(io); });
    return {status, device.bytes, io.err, io.unread()};
}

constexpr int forever = 1000000;

struct persistent_row {
    const char* name;
    int error;                   // 0: the write takes nothing and reports no error
    const std::string* report;   // nullptr: the failure is ignored
};

// A device that fails from some byte on and never recovers, at the first record and
// inside the text of the second. Only a full device, a write that takes nothing and
// a refusal end the run; everything else loses the output and the run reads on.
TEST(write_faults, persistent_failures_on_the_first_and_on_a_later_record)
{
    const persistent_row rows[] = {
        {"ENOSPC", ENOSPC, &full_report},  {"EDQUOT", EDQUOT, &full_report},
        {"EFBIG", EFBIG, &full_report},    {"nothing", 0, &full_report},
        {"EACCES", EACCES, &locked_report},
        {"EPERM", EPERM, &locked_report},  {"EPIPE", EPIPE, nullptr},
        {"EIO", EIO, nullptr},             {"EBADF", EBADF, nullptr},
    };
    for (const persistent_row& row : rows) {
        for (const std::size_t room : {std::size_t{0}, std::size_t{100}}) {
            SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(room) + " bytes");
            const run_result r = run_on({room, forever, row.error}, marker_line + triples);
            EXPECT_EQ(r.out, whole_output.substr(0, room));
            EXPECT_EQ(r.err, row.report ? *row.report : "");
            EXPECT_EQ(r.status, row.report ? 1 : 0);
            if (!row.report) {
                EXPECT_EQ(r.unread, 0u);
            }
        }
    }
}

TEST(write_faults, short_writes_are_continued_until_every_byte_is_out)
{
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{50}}) {
        SCOPED_TRACE(chunk);
        const run_result r = run_on({0, 0, 0, chunk}, marker_line + triples);
        EXPECT_EQ(r.out, whole_output);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

struct transient_row {
    const char* name;
    faulty_device device;
    std::string out;
    const std::string* report;
    int status;
};

// One failing write at a chosen byte. While bytes of a record's CR LF are unwritten
// the failure is ignored, even for a full device, and the text goes out on its own;
// once the CR LF is out the failure belongs to the text.
TEST(write_faults, a_failure_in_the_line_advance_is_ignored_one_in_the_text_is_not)
{
    const std::string rest = first_result + "\r\n" + second_result + "\r\n";
    const transient_row rows[] = {
        {"full before the advance", {79, 1, ENOSPC}, marker_text + rest, nullptr, 0},
        {"nothing before the advance", {79, 1, 0}, marker_text + rest, nullptr, 0},
        {"full inside the advance", {80, 1, ENOSPC}, marker_text + "\r" + rest, nullptr, 0},
        {"refused inside the advance", {80, 1, EACCES}, marker_text + "\r" + rest, nullptr, 0},
        // The owed line end is written after the report, once the device takes it.
        {"full after the advance", {81, 1, ENOSPC}, marker_text + "\r\n\r\n", &full_report, 1},
        {"nothing after the advance", {81, 1, 0}, marker_text + "\r\n\r\n", &full_report, 1},
        {"refused inside the text", {90, 1, EPERM}, whole_output.substr(0, 90) + "\r\n",
         &locked_report, 1},
        {"broken inside the text", {90, 1, EIO},
         whole_output.substr(0, 90) + "\r\n" + second_result + "\r\n", nullptr, 0},
        {"broken in the last line end", {213, 1, EPIPE}, whole_output.substr(0, 213), nullptr, 0},
        {"full in the last line end", {213, 1, ENOSPC}, whole_output.substr(0, 213), nullptr, 0},
    };
    for (const transient_row& row : rows) {
        SCOPED_TRACE(row.name);
        const run_result r = run_on(row.device, marker_line + triples);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.report ? *row.report : "");
        EXPECT_EQ(r.status, row.status);
    }
}

TEST(write_faults, the_stop_message_and_its_line_ends_ignore_failures)
{
    // Marker text, CR LF, the error line (bytes 81-97), then the stop on a full device.
    const run_result r = run_on({98, forever, ENOSPC}, marker_line + "10000 0 10000\n");
    EXPECT_EQ(r.out, marker_text + "\r\nerror in frmxyz()");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 666);
}

TEST(write_faults, the_line_end_written_before_a_console_read_ignores_failures)
{
    // Standard input and output both devices: the read of the first triple writes the
    // marker's CR LF, which fails; the typed line then ends the marker line itself.
    const run_result r = run_on({79, 1, ENOSPC}, marker_line + triples, true);
    EXPECT_EQ(r.out, marker_text + first_result + "\r\n" + second_result + "\r\n\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Standard input, output and error as descriptors in non-blocking mode that are never
// ready twice running: every other read or write answers EAGAIN, and the others move at
// most 7 bytes. Each descriptor counts the waits for it, and the calls made after an
// EAGAIN without a wait in between (a loop that spins). With `threads` the writes go to
// the writer thread where the platform has one; each descriptor is used by one thread
// at a time, and the thread's start orders the hand-over.
class would_block_streams final : public streams {
public:
    would_block_streams(std::string input, bool threads)
        : input_(std::move(input)), threads_(threads)
    {
    }

    struct descriptor {
        std::string bytes;  // written, or read so far
        int would_block = 0;
        int waits = 0;
        int spins = 0;
        bool blocked = false;  // the last call answered EAGAIN and no wait came since
        bool turn = false;     // this call answers EAGAIN
    };
    descriptor fds[3];

    long read_input(char* buffer, std::size_t size) override
    {
        descriptor& in = fds[0];
        if (would_block(in))
            return -1;
        const std::size_t n = input_.copy(buffer, std::min<std::size_t>(size, 7), in.bytes.size());
        in.bytes.append(buffer, n);
        return static_cast<long>(n);
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        descriptor& out = fds[fd];
        if (would_block(out))
            return -1;
        const std::size_t n = std::min<std::size_t>(size, 7);
        out.bytes.append(data, n);
        return static_cast<long>(n);
    }

    bool wait_until_ready(int fd) override
    {
        ++fds[fd].waits;
        fds[fd].blocked = false;
        return true;
    }

    bool is_character_device(int) override { return false; }
    [[noreturn]] void exit(int status) override { throw testing::run_ended{status}; }
    bool may_use_threads() override { return threads_; }

private:
    // Answers EAGAIN on every other call.
    static bool would_block(descriptor& d)
    {
        if (d.blocked)
            ++d.spins;
        d.turn = !d.turn;
        if (!d.turn)
            return false;
        ++d.would_block;
        d.blocked = true;
        errno = EAGAIN;
        return true;
    }

    std::string input_;
    bool threads_;
};

// A listing of `markers` copies of marker_line + triples.
std::string listing_of(int markers)
{
    std::string listing;
    for (int i = 0; i < markers; ++i)
        listing += marker_line + triples;
    return listing;
}

// Its output.
std::string whole_output_of(int markers)
{
    std::string out = whole_output;
    for (int i = 1; i < markers; ++i)
        out += marker_text + "\r\n" + first_result + "\r\n" + second_result + "\r\n";
    return out;
}

// Whether two long outputs are the same bytes; if not, where they part, with the bytes
// around that place.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin())
            .first -
        got.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << got.size() << " bytes where " << want.size() << " were due, parting at byte "
           << at << ":\n  got  " << ::testing::PrintToString(got.substr(from, 80))
           << "\n  want " << ::testing::PrintToString(want.substr(from, 80));
}

// A read or write that would block waits for its descriptor and then goes on with the
// rest: the run gives the bytes and status of a run on blocking descriptors, with one
// wait for each EAGAIN and no call between an EAGAIN and its wait. On one thread and on
// two, at the normal end and with a failure report on standard error.
TEST(write_faults, a_descriptor_that_would_block_is_waited_for_and_loses_nothing)
{
    const int markers = 300;
    const std::string listing = listing_of(markers);
    const std::string eof_report =
        "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n";
    struct row {
        const char* name;
        std::string input, out, err;
        int status;
    };
    const row rows[] = {
        {"normal end", listing, whole_output_of(markers), "", 0},
        {"end inside a triple", listing + marker_line + "1 2",
         whole_output_of(markers) + marker_text + "\r\n", eof_report, 1},
    };
    for (const row& r : rows) {
        for (const bool threads : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (threads ? ", two threads" : ", one thread"));
            would_block_streams io(r.input, threads);
            EXPECT_EQ(status_of([&] { run(io); }), r.status);
            EXPECT_TRUE(same_bytes(io.fds[0].bytes, r.input));
            EXPECT_TRUE(same_bytes(io.fds[1].bytes, r.out));
            EXPECT_EQ(io.fds[2].bytes, r.err);
            for (const auto& fd : io.fds) {
                EXPECT_EQ(fd.waits, fd.would_block);
                EXPECT_EQ(fd.spins, 0);
            }
            EXPECT_GT(io.fds[1].waits, markers);
        }
    }
}

// The built program with its standard streams on real files, devices and pipes.
struct program_run {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string err;
};

// How the program is started besides its descriptors: the limit on the size of the
// files it writes (0: none), SIGXFSZ ignored as a parent may leave it, and one CPU
// alone, on which a run stays serial.
struct start_options {
    rlim_t file_size_limit = 0;
    bool ignore_file_size_signal = false;
    bool one_cpu = false;
};

// A started program and the read end of its standard error.
struct started {
    pid_t pid = -1;
    int err_fd = -1;
};

// Starts the program with standard input on in_fd and standard output on out_fd, with
// SIGPIPE at its default action as a shell would leave it, and standard error on a
// pipe.
started start_program(int in_fd, int out_fd, const start_options& options = {})
{
    int err_pipe[2];
    EXPECT_EQ(::pipe(err_pipe), 0);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (options.one_cpu) {
        cpu_set_t allowed;
        EXPECT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&cpus) == 0; ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &cpus);
        }
    }
    char program[] = XYZ2GEO_PROGRAM;
    char* argv[] = {program, nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, options.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
        const rlimit limit{options.file_size_limit, options.file_size_limit};
        if ((options.file_size_limit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ||
            (options.one_cpu && ::sched_setaffinity(0, sizeof cpus, &cpus) != 0) ||
            ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_pipe[1], 2) < 0)
            ::_exit(126);
        // The test's other descriptors, a pipe's write end above all, stay behind.
        ::close_range(3, ~0u, 0);
        ::execv(program, argv);
        ::_exit(127);
    }
    ::close(err_pipe[1]);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start the program: " << std::strerror(errno);
        ::close(err_pipe[0]);
        return {};
    }
    return {pid, err_pipe[0]};
}

// Collects the standard error of a started program and waits for its end.
program_run finish_program(const started& p)
{
    program_run result;
    if (p.pid < 0)
        return result;
    result.err = read_all(p.err_fd);
    ::close(p.err_fd);
    int wait_status = 0;
    while (::waitpid(p.pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    return result;
}

program_run run_program(int in_fd, int out_fd, const start_options& options = {})
{
    return finish_program(start_program(in_fd, out_fd, options));
}

// A temporary file holding the text, open for reading at its start.
struct input_file {
    std::FILE* file;
    explicit input_file(const std::string& text) : file(std::tmpfile())
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
        std::rewind(file);
    }
    ~input_file() { std::fclose(file); }
    int fd() const { return fileno(file); }
};

TEST(write_faults, standard_output_on_a_full_device_ends_with_f6422)
{
    const input_file input(marker_line + triples);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const program_run r = run_program(input.fd(), full);
    ::close(full);
    EXPECT_EQ(r.err, full_report);
    EXPECT_EQ(r.status, 1);
}

TEST(write_faults, standard_output_that_refuses_writing_ends_with_f6421)
{
    // A sealed memory file refuses every write with EPERM.
    const input_file input(marker_line + triples);
    const int sealed = ::memfd_create("sealed", MFD_ALLOW_SEALING);
    ASSERT_GE(sealed, 0);
    ASSERT_EQ(::fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE), 0);
    const program_run r = run_program(input.fd(), sealed);
    ::close(sealed);
    EXPECT_EQ(r.err, locked_report);
    EXPECT_EQ(r.status, 1);
}

TEST(write_faults, standard_output_never_opened_for_writing_is_ignored)
{
    // Writes to a descriptor open only for reading fail with EBADF, like a stream that
    // was never open: the output is lost and the run goes on to its end.
    const input_file input(marker_line + triples);
    const int read_only = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(read_only, 0);
    const program_run r = run_program(input.fd(), read_only);
    ::close(read_only);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Not a write fault, but the same kind of whole run: standard input that cannot be
// read at all.
TEST(write_faults, standard_input_that_cannot_be_read_ends_with_f6500)
{
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    const int null_output = ::open("/dev/null", O_WRONLY);
    const program_run r = run_program(directory, null_output);
    ::close(directory);
    ::close(null_output);
    EXPECT_EQ(r.err,
              "\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n");
    EXPECT_EQ(r.status, 1);
}

TEST(write_faults, a_pipe_whose_reader_has_gone_is_read_to_the_end_with_status_0)
{
    std::string listing;
    for (int i = 0; i < 20000; ++i)
        listing += marker_line + triples;
    const input_file input(listing);
    int out_pipe[2];
    ASSERT_EQ(::pipe(out_pipe), 0);
    ::close(out_pipe[0]);
    const program_run r = run_program(input.fd(), out_pipe[1]);
    ::close(out_pipe[1]);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The program shares the file's offset: it has read every byte.
    EXPECT_EQ(::lseek(input.fd(), 0, SEEK_CUR), static_cast<off_t>(listing.size()));
}

// Whether fd is in non-blocking mode.
bool non_blocking(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

void set_non_blocking(int fd)
{
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// Standard output a pipe in non-blocking mode (as a parent may leave it) whose reader
// takes 64 KiB at a time with a pause after each: the program waits whenever the pipe
// is full and loses nothing, on one thread and on two. While it waits, the pipe is
// still in non-blocking mode: the mode belongs to the parent's file description.
TEST(write_faults, standard_output_a_non_blocking_pipe_read_slowly_gets_every_byte)
{
    const int markers = 20000;
    const input_file input(listing_of(markers));
    for (const bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        ASSERT_EQ(::lseek(input.fd(), 0, SEEK_SET), 0);
        int out_pipe[2];
        ASSERT_EQ(::pipe(out_pipe), 0);
        set_non_blocking(out_pipe[1]);
        start_options options;
        options.one_cpu = one_cpu;
        const started p = start_program(input.fd(), out_pipe[1], options);
        // Once the pipe is full (its 64 KiB less what records leave free at the end of
        // its pages) and the program waits, the mode is looked at.
        int queued = 0;
        for (int i = 0; i < 10000 && queued < 65536 - 4096; ++i) {
            ::usleep(1000);
            ASSERT_EQ(::ioctl(out_pipe[0], FIONREAD, &queued), 0);
        }
        EXPECT_GE(queued, 65536 - 4096);
        EXPECT_TRUE(non_blocking(out_pipe[1]));
        ::close(out_pipe[1]);
        std::string out;
        char piece[65536];
        for (;;) {
            const ssize_t n = ::read(out_pipe[0], piece, sizeof piece);
            if (n <= 0)
                break;
            out.append(piece, static_cast<std::size_t>(n));
            ::usleep(1000);
        }
        ::close(out_pipe[0]);
        const program_run r = finish_program(p);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(same_bytes(out, whole_output_of(markers)));
    }
}

// Standard input a pipe in non-blocking mode whose data comes in pieces, each after a
// pause, cut inside a marker line and inside a triple: the program waits for each and
// gives the output of the whole listing; the pipe keeps its mode.
TEST(write_faults, standard_input_a_non_blocking_pipe_whose_data_arrives_late)
{
    const int markers = 2000;
    const std::string listing = listing_of(markers);
    for (const bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        int in_pipe[2];
        ASSERT_EQ(::pipe(in_pipe), 0);
        set_non_blocking(in_pipe[0]);
        std::FILE* out_file = std::tmpfile();
        ASSERT_NE(out_file, nullptr);
        start_options options;
        options.one_cpu = one_cpu;
        const started p = start_program(in_pipe[0], fileno(out_file), options);
        // From the first marker line to past the end of the pipe's capacity. While the
        // program waits for the second piece, the mode is looked at; a program that has
        // ended by then leaves the rest unread (EPIPE, SIGPIPE being ignored here).
        const auto previous = ::signal(SIGPIPE, SIG_IGN);
        std::size_t at = 0;
        for (const std::size_t cut : {std::size_t{5}, std::size_t{20}, std::size_t{70001},
                                      listing.size()}) {
            ::usleep(20000);
            if (at != 0 && in_pipe[0] >= 0) {
                EXPECT_TRUE(non_blocking(in_pipe[0]));
                ::close(in_pipe[0]);
                in_pipe[0] = -1;
            }
            while (at < cut) {
                const ssize_t n = ::write(in_pipe[1], listing.data() + at, cut - at);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
        }
        ::close(in_pipe[1]);
        ::signal(SIGPIPE, previous);
        const program_run r = finish_program(p);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(::lseek(fileno(out_file), 0, SEEK_SET), 0);
        const std::string out = read_all(fileno(out_file));
        std::fclose(out_file);
        EXPECT_TRUE(same_bytes(out, whole_output_of(markers)));
    }
}

// A file that may grow no further is a full device: F6422 and status 1, the file's bytes
// the output up to the limit, cut inside a record. The program ignores SIGXFSZ, so the
// signal ends it neither where the parent leaves it at its default nor where it is
// ignored. The lower limit falls in the first block of input, which the run writes on
// the calling thread; the higher one in the writes of the writer thread, where the
// process may use two CPUs.
TEST(write_faults, standard_output_beyond_the_file_size_limit_ends_with_f6422)
{
    const int markers = 20000;
    const input_file input(listing_of(markers));
    const std::string whole = whole_output_of(markers);
    for (const rlim_t limit : {rlim_t{10000}, rlim_t{1000000}}) {
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(std::to_string(limit) + (ignored ? " bytes, SIGXFSZ ignored"
                                                          : " bytes, SIGXFSZ at its default"));
            ASSERT_EQ(::lseek(input.fd(), 0, SEEK_SET), 0);
            std::FILE* out_file = std::tmpfile();
            ASSERT_NE(out_file, nullptr);
            start_options options;
            options.file_size_limit = limit;
            options.ignore_file_size_signal = ignored;
            const program_run r = run_program(input.fd(), fileno(out_file), options);
            ASSERT_EQ(::lseek(fileno(out_file), 0, SEEK_SET), 0);
            const std::string out = read_all(fileno(out_file));
            std::fclose(out_file);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, full_report);
            EXPECT_TRUE(same_bytes(out, whole.substr(0, limit)));
        }
    }
}

}  // namespace
}  // namespace listing
