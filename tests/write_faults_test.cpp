// Write failures on standard output: which end the run with a report, which are ignored.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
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
        {"nothing", 0, &full_report},      {"EACCES", EACCES, &locked_report},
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

// The built program with its standard streams on real files, devices and pipes.
struct program_run {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string err;
};

// Runs the program with standard input on in_fd and standard output on out_fd, with
// SIGPIPE at its default action as a shell would leave it, and collects standard error.
program_run run_program(int in_fd, int out_fd)
{
    int err_pipe[2];
    EXPECT_EQ(::pipe(err_pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    char program[] = XYZ2GEO_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(err_pipe[1]);
    program_run result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the program: " << std::strerror(spawned);
        ::close(err_pipe[0]);
        return result;
    }
    result.err = read_all(err_pipe[0]);
    ::close(err_pipe[0]);
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    return result;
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

}  // namespace
}  // namespace listing
