// Performing the writes of a run: one write per record and the rule for its failures.
// SPDX-License-Identifier: MIT
#include "writes.hpp"

#include <cerrno>
#include <cstdlib>

#include "records.hpp"
#include "reports.hpp"

namespace listing {

void direct_writes::record(const char* bytes, std::size_t size, std::size_t advance_size,
                           bool line_end_owed)
{
    int error = 0;
    std::size_t done = write_all(io_, 1, bytes, size, error);
    if (done < advance_size) {
        error = 0;
        done = advance_size + write_all(io_, 1, bytes + advance_size, size - advance_size, error);
    }
    if (done == size)
        return;
    // A file that may grow no further (EFBIG: the file-size limit, or the file system's
    // largest file) is a full device.
    if (error == 0 || error == ENOSPC || error == EDQUOT || error == EFBIG || error == EACCES ||
        error == EPERM) {
        // The run ends as it stood before this record: its report, then the exit
        // processing with the line end that the record before owed.
        output before(io_, false, line_end_owed);
        reports::fail(before, error == EACCES || error == EPERM ? reports::write_locked
                                                                : reports::device_full);
    }
}

void direct_writes::unchecked(int fd, const char* bytes, std::size_t size)
{
    int error = 0;
    write_all(io_, fd, bytes, size, error);
}

void direct_writes::end(int status)
{
    io_.exit(status);
    // An exit that comes back would run on past the end of the run.
    std::abort();
}

}  // namespace listing
