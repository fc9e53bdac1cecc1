// The header name of the filter's own conversion core, which a consumer must not find.
// SPDX-License-Identifier: MIT
#include <geodesy.hpp>

int main() {}
