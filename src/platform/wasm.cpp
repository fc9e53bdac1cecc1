// The WebAssembly form: the standard streams as the WASI host gives them, and one
// thread.
// SPDX-License-Identifier: MIT
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "platform.hpp"

namespace platform {

namespace {

// Descriptors 0, 1 and 2 through wasi-libc's read and write (WASI's fd_read and
// fd_write), their kinds through fstat (fd_filestat_get, whose filetype is all the
// host fills in; fd_fdstat_get is not imported), the end through _Exit (proc_exit). A WASI host has no signals and no terminal to drop typed input from:
// a host that reads from a terminal decides that itself.
class wasm_streams final : public listing::streams {
public:
    long read_input(char* buffer, std::size_t size) override
    {
        return ::read(STDIN_FILENO, buffer, size);
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        return ::write(fd, data, size);
    }

    bool is_character_device(int fd) override
    {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    }

    // Nothing is buffered in the module, so nothing needs flushing.
    [[noreturn]] void exit(int status) override { std::_Exit(status); }
};

}  // namespace

listing::streams& standard_streams(bool)
{
    static wasm_streams io;
    return io;
}

}  // namespace platform
