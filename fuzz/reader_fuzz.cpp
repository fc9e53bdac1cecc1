// Fuzz target for the reader: header records and free-form triples from a byte buffer,
// in an order picked by the first byte, delivered in several chunk sizes and by a console.
// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.hpp"
#include "memory_streams.hpp"
#include "reader.hpp"
#include "records.hpp"

namespace {

// What a series of reads gave: each header record and each triple's bits in order,
// then how the series ended.
struct trace {
    std::string reads;
    int status = -1;  // -1: the last header read found the end of input
    std::string out;
    std::string err;

    bool operator==(const trace&) const = default;
};

// Runs reads on io until the input ends or a read fails: a header read for each set
// bit of pattern (taken round and round), a triple read for each clear one.
void read_all(listing::streams& io, bool console, unsigned pattern, trace& t)
{
    listing::output out(io, false);
    listing::reader in(io, out, console);
    double v[3] = {1.0, 2.0, 3.0};
    for (unsigned op = 0;; op = (op + 1) % 8) {
        if (pattern >> op & 1) {
            listing::header_record record;
            if (!in.read_header(record))
                return;
            for (const char c : record)
                fuzz::require(c != '\r' && c != '\n', "a header record holds no line end");
            t.reads += 'H';
            t.reads.append(record.data(), record.size());
        } else {
            double before[3];
            std::memcpy(before, v, sizeof v);
            in.read_triple(v[0], v[1], v[2]);
            for (int i = 0; i < 3; ++i)
                fuzz::require(std::isfinite(v[i]) || std::memcmp(&v[i], &before[i], sizeof v[i]) == 0,
                              "a triple read stores only finite values");
            t.reads += 'T';
            t.reads.append(reinterpret_cast<const char*>(v), sizeof v);
        }
    }
}

trace from_memory(std::string_view input, std::size_t chunk, unsigned pattern)
{
    listing::testing::memory_streams io{std::string(input), chunk};
    trace t;
    try {
        read_all(io, false, pattern, t);
    } catch (const listing::testing::run_ended& end) {
        t.status = end.status;
    }
    t.out = io.out;
    t.err = io.err;
    return t;
}

trace from_console(std::string_view input, unsigned pattern)
{
    fuzz::console_streams io(input, false);
    trace t;
    try {
        read_all(io, true, pattern, t);
    } catch (const fuzz::console_streams::ended& end) {
        t.status = end.status;
    }
    t.out = io.out;
    t.err = io.err;
    return t;
}

// A series of reads ends at end of input on a header read, or with status 1 and one
// report of the input; nothing reaches standard output, since no record is written.
void check_ending(const trace& t, bool console)
{
    fuzz::require(t.out.empty(), "reads write nothing to standard output");
    if (t.status == -1) {
        fuzz::require(t.err.empty(), "the end of input at a header read is no failure");
        return;
    }
    fuzz::require(t.status == 1, "a failed read ends with status 1");
    const std::string_view code = fuzz::report_code(t.err);
    fuzz::require(code.size() == 5 && code[0] == 'F' && fuzz::is_reading_report(code, console),
                  "a failed read writes one input report");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the order of the reads and stays part of the input, so that
    // any listing serves as a seed. A listing's usual first byte, a blank, gives
    // header, triple, triple and so on.
    const unsigned pattern = data[0] ^ 0x69u;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const trace whole = from_memory(input, 65536, pattern);
    check_ending(whole, false);
    // The reads see lines, not the blocks in which the bytes arrive.
    const std::size_t chunk = 1 + fuzz::input_hash(data, size) % 200;
    fuzz::require(from_memory(input, 1, pattern) == whole, "the same reads byte by byte");
    fuzz::require(from_memory(input, chunk, pattern) == whole, "the same reads in other blocks");

    check_ending(from_console(input, pattern), true);
    return 0;
}
