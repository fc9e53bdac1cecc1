// The standard streams of the process, through the system calls themselves.
#include "streams.hpp"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace listing {

long system_streams::read_input(char* buffer, std::size_t size)
{
    return ::read(STDIN_FILENO, buffer, size);
}

long system_streams::write(int fd, const char* data, std::size_t size)
{
    return ::write(fd, data, size);
}

bool system_streams::is_character_device(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

void system_streams::exit(int status)
{
    // Nothing is buffered in the process, so nothing needs flushing.
    ::_exit(status);
}

}  // namespace listing

namespace listing {

std::size_t write_all(streams& io, int fd, const char* data, std::size_t size, int& error)
{
    std::size_t done = 0;
    while (done < size) {
        const long n = io.write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : 0;
            break;
        }
    }
    return done;
}

}  // namespace listing
