// xyz2geo: Earth-centred X Y Z in a listing to GRS 80 latitude, longitude and height.
#include <csignal>
#include <cfenv>

#include "driver.hpp"

int main()
{
    // Doubles round to nearest. Arithmetic faults are found by explicit tests, so no
    // exception is trapped.
    std::fesetround(FE_TONEAREST);

    // A reader that goes away loses the output but does not end the run, so a write to
    // a closed pipe must fail with EPIPE instead of raising a signal.
    std::signal(SIGPIPE, SIG_IGN);

    listing::system_streams io;
    listing::run(io);
}
