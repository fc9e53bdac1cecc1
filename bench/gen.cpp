// Writes a deterministic adjustment listing of N markers, or the same points as X Y Z lines.
// SPDX-License-Identifier: MIT
//
// Usage: gen MARKERS [SEED] [--xyz] [--polar]
//
// The listing looks like the report of a network adjustment: page headers, column
// headings, and for each point an "adjusted point" line followed by two X Y Z triples
// in metres with millimetre decimals (the point and an eccentric station a few metres
// from it) and a blank line. With --xyz only the triples are written, one per line,
// for programs that read plain X Y Z. With --polar every point lies above 88 degrees of
// latitude, north or south, where the iteration needs its longest runs. The same
// MARKERS, SEED and options always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "listing.hpp"

int main(int argc, char** argv)
{
    bool xyz_only = false;
    bool polar = false;
    const char* numbers[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--xyz")
            xyz_only = true;
        else if (std::string_view(argv[i]) == "--polar")
            polar = true;
        else if (count < 2)
            numbers[count++] = argv[i];
    }
    if (count == 0) {
        std::fprintf(stderr, "usage: gen MARKERS [SEED] [--xyz] [--polar]\n");
        return 2;
    }
    const long markers = std::strtol(numbers[0], nullptr, 10);
    const std::uint64_t seed = count > 1 ? std::strtoull(numbers[1], nullptr, 10) : 1;

    // Within 2 degrees of a pole: above 88 degrees north or south.
    bench::point_source points(seed, polar ? 2.0 : 0.0);
    bench::listing_writer writer;
    std::string chunk;
    for (long n = 1; n <= markers; ++n) {
        const bench::point_pair pair = points.next();
        if (xyz_only)
            bench::listing_writer::append_xyz(chunk, pair);
        else
            writer.append_block(chunk, n, pair);
        if (chunk.size() > (1u << 20) || n == markers) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size())
                return 1;
            chunk.clear();
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
