// The filter as a function: a listing on standard input, the program's bytes and status out.
// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>

#include <xyz2geo/filter.hpp>

int main()
{
    std::string listing;
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin))
        listing.append(buffer, n);

    // Output, failure report and status (0, 666 or 1) as the program gives them.
    const xyz2geo::filter_result r = xyz2geo::run(listing);
    std::fwrite(r.standard_output.data(), 1, r.standard_output.size(), stdout);
    std::fwrite(r.standard_error.data(), 1, r.standard_error.size(), stderr);
    return r.status;
}
