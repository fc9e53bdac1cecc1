// The main function of the tests of the functions: --form=portable makes every call take
// the portable form; without it the calls take the form the processor allows (the FMA
// form where it has fused multiply-adds), so that the two runs cover both forms.
// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "forms.hpp"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    namespace forms = xyz2geo::math::forms;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--form=portable") == 0) {
            forms::select(forms::form::portable);
        } else {
            std::fprintf(stderr, "%s: unknown argument %s (only --form=portable)\n", argv[0], argv[i]);
            return 2;
        }
    }
    std::printf("form: %s\n", forms::fma_in_use() ? "fma" : "portable");
    return RUN_ALL_TESTS();
}
