// The writes of a run as the filter decides them, apart from performing them.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "streams.hpp"

namespace listing {

// Everything a run writes, in program order: records of standard output, writes whose
// result is not looked at (an owed line end, the stop message, a failure report) and
// the end of the run. The serial path performs each at once (direct_writes); a run on
// two threads hands them to its writer thread, which performs them through the same
// direct_writes.
class writes {
public:
    virtual ~writes() = default;

    // A record of standard output: `size` bytes, the first `advance_size` of them its
    // advance sequence. line_end_owed tells whether the record before it still owes its
    // line end: a failure of this record's text ends the run, and the exit processing
    // then writes that line end after the report.
    virtual void record(const char* bytes, std::size_t size, std::size_t advance_size,
                        bool line_end_owed) = 0;

    // Bytes for fd 1 or 2 whose write is not checked.
    virtual void unchecked(int fd, const char* bytes, std::size_t size) = 0;

    // Ends the run with the status once everything before it is written.
    [[noreturn]] virtual void end(int status) = 0;

    // Returns once every write handed over so far has been made: input is fetched only
    // then, so that reads and writes keep their order.
    virtual void settle() {}
};

// The writes performed at once through the streams.
class direct_writes final : public writes {
public:
    explicit direct_writes(streams& io) : io_(io) {}

    // All the bytes in one write (write_all), waiting where the descriptor would block.
    // A failure while bytes of the advance sequence are still unwritten drops the rest
    // of the sequence without a word, and the text is then written on its own: only a
    // failure of the text is reported, as if the two had been written separately. A
    // full device, a file that may grow no further or one that takes nothing (F6422),
    // or one that refuses writing (F6421), ends the run; any other failure, a reader
    // that has gone away above all, loses the rest of the record and the run goes on.
    void record(const char* bytes, std::size_t size, std::size_t advance_size,
                bool line_end_owed) override;
    void unchecked(int fd, const char* bytes, std::size_t size) override;
    [[noreturn]] void end(int status) override;

private:
    streams& io_;
};

}  // namespace listing
