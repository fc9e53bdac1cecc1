// The program with its sine, cosine and arc tangent forced to the portable form, for the
// knife-edge listing: its bytes must be those of the reference, as the program's are.
// SPDX-License-Identifier: MIT
#include "driver.hpp"
#include "forms.hpp"
#include "platform.hpp"

int main()
{
    xyz2geo::math::forms::select(xyz2geo::math::forms::form::portable);
    platform::default_floating_point_environment();
    listing::run(platform::standard_streams(true));
}
