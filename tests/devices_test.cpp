// The program with standard input on a character device that is not a terminal.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct program_run {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

std::string read_file(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs the program with standard input opened from `input` and standard output
// opened to `output`, or to a file when `output` is empty; standard error goes to a
// file. The test runner's timeout is the only guard against a run that never ends.
program_run run_program(const char* input, const char* output)
{
    const std::string base = ::testing::TempDir() + "devices_test_" + std::to_string(::getpid());
    const std::string out_path = output[0] != '\0' ? output : base + ".out";
    const std::string err_path = base + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char program[] = XYZ2GEO_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    program_run result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the program: " << spawned;
        return result;
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    if (output[0] == '\0') {
        result.out = read_file(out_path);
        std::remove(out_path.c_str());
    }
    result.err = read_file(err_path);
    std::remove(err_path.c_str());
    return result;
}

const std::string overflow_report =
    "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n";

// /dev/zero is a character device, so its input follows the console rules: its first
// fetch holds no line end within 130 characters, which is a console line too long.
// That holds whether standard output is a file or the null device (shared console
// mode); nothing is written to standard output, since no record was.
TEST(devices, zero_input_is_an_overlong_console_line)
{
    const program_run to_file = run_program("/dev/zero", "");
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(to_file.err, overflow_report);

    const program_run to_null = run_program("/dev/zero", "/dev/null");
    EXPECT_EQ(to_null.status, 1);
    EXPECT_EQ(to_null.err, overflow_report);
}

// Random bytes end as well: at the first line longer than 130 characters (F6407), or
// with the normal end at a line whose last character is Ctrl-Z; any marker among them
// may take the run to any other report, so only the ending is checked.
TEST(devices, random_input_ends)
{
    const program_run run = run_program("/dev/urandom", "");
    ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 154) << run.status;
    if (run.status != 1)
        EXPECT_EQ(run.err, "");
    else
        EXPECT_EQ(run.err.rfind("\r\nrun-time error ", 0), 0u) << run.err;
}

}  // namespace
