// The cost floor of a run: the writes that xyz2geo makes for a listing, and no computation.
// SPDX-License-Identifier: MIT
//
// Usage: floor MARKERS < listing > output
//
// Reads standard input to its end in 64 KiB blocks and writes, with one write(2) each,
// the records that xyz2geo writes for a listing of MARKERS markers: the marker record
// (79 bytes, with the owed CR LF in front from the second record on) and two result
// records (CR LF and 65 bytes), then the last CR LF. When the input is a regular file
// the records go out spread over the reads in proportion to the bytes read, as they
// do in xyz2geo; otherwise they follow the last read. The bytes are blanks: only the
// number and the sizes of the system calls matter.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void write_record(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n <= 0)
            std::exit(1);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const long long markers = std::strtoll(argv[1], nullptr, 10);

    // A marker record with its owed line end in front, and a result record likewise.
    char marker[2 + 79];
    char result[2 + 65];
    std::memset(marker, ' ', sizeof marker);
    std::memset(result, ' ', sizeof result);
    std::memcpy(marker, "\r\n", 2);
    std::memcpy(result, "\r\n", 2);

    struct stat st {};
    const bool sized = ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    const long long total = sized ? static_cast<long long>(st.st_size) : 0;

    static char block[65536];
    long long read_so_far = 0;
    long long written = 0;
    auto write_markers_up_to = [&](long long due) {
        for (; written < due; ++written) {
            if (written == 0)
                write_record(marker + 2, sizeof marker - 2);
            else
                write_record(marker, sizeof marker);
            write_record(result, sizeof result);
            write_record(result, sizeof result);
        }
    };
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
        if (n < 0)
            return 1;
        if (n == 0)
            break;
        read_so_far += n;
        if (sized)
            write_markers_up_to(static_cast<long long>(static_cast<double>(markers) *
                                                       static_cast<double>(read_so_far) /
                                                       static_cast<double>(total)));
    }
    write_markers_up_to(markers);
    if (markers > 0)
        write_record("\r\n", 2);
    return 0;
}
